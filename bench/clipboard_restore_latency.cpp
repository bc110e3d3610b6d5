// The clipboard given back, measured on the built wordlark on a private Xvfb
// with openbox, the setting off and on in alternate runs of one session (the
// settings file is read afresh on every use):
//   Return  from the XTEST Return in the panel until the prompt's text is in
//           a Qt target window, which stamps its text changes with the
//           monotonic clock this process shares; with the setting on, the
//           user's clipboard (new text copied by xclip before each run) has
//           been read while the panel was open;
//   back    from the paste keys in the target (its stamped key press) until
//           this process, asking for the clipboard's UTF8_STRING on its own
//           connection over and over, reads the user's text again.
//
//   wordlark_clipboard_restore_latency [runs]     (default 30 each, after 3 warm-ups)

#include "child_process.h"
#include "target_events.h"
#include "target_window_process.h"
#include "wordlark_program.h"
#include "x_server.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

using namespace wordlark;
using bench::Clock;
using bench::eventAfter;
using bench::nanoseconds;
using bench::waitFor;
using Connection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>;
template <typename T> using Reply = std::unique_ptr<T, void (*)(void*)>;

constexpr std::size_t warmUps = 3;
const std::string promptText = "Latency check: a short prompt.\n";

// Reads the clipboard's text as any X11 program does, on a connection of
// its own.
class ClipboardReader {
public:
    ClipboardReader() : m_connection(xcb_connect(nullptr, nullptr), &xcb_disconnect)
    {
        xcb_connection_t* c = m_connection.get();
        m_window = xcb_generate_id(c);
        xcb_create_window(c, 0, m_window, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 0,
                          0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                          nullptr);
        m_clipboard = atom("CLIPBOARD");
        m_utf8 = atom("UTF8_STRING");
        m_property = atom("_BENCH_CLIPBOARD");
    }

    std::optional<std::string> read()
    {
        xcb_connection_t* c = m_connection.get();
        xcb_convert_selection(c, m_window, m_clipboard, m_utf8, m_property, XCB_CURRENT_TIME);
        xcb_flush(c);
        for (;;) {
            const Reply<xcb_generic_event_t> event(xcb_wait_for_event(c), &std::free);
            if (!event)
                return std::nullopt;
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                continue;
            if (reinterpret_cast<xcb_selection_notify_event_t*>(event.get())->property ==
                XCB_ATOM_NONE)
                return std::nullopt;
            const Reply<xcb_get_property_reply_t> property(
                xcb_get_property_reply(c,
                                       xcb_get_property(c, 1, m_window, m_property,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                                       nullptr),
                &std::free);
            if (!property)
                return std::nullopt;
            return std::string(
                static_cast<const char*>(xcb_get_property_value(property.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(property.get())));
        }
    }

private:
    xcb_atom_t atom(const std::string& name)
    {
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection.get(),
                                  xcb_intern_atom(m_connection.get(), 0,
                                                  static_cast<std::uint16_t>(name.size()),
                                                  name.c_str()),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    Connection m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
};

struct Figures {
    std::vector<double> returnToText;
    std::vector<double> keysToGivenBack;
    std::size_t failures = 0;
};

void print(const char* name, std::vector<double> values, std::size_t failures)
{
    if (values.empty()) {
        std::printf("%-40s no figures (%zu failed)\n", name, failures);
        return;
    }
    std::sort(values.begin(), values.end());
    const auto at = [&](double share) {
        return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
    };
    std::printf("%-40s median %7.2f ms   p90 %7.2f   max %7.2f   (n=%zu, %zu failed)\n", name,
                at(0.5), at(0.9), values.back(), values.size(), failures);
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t runs = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 30;
    test::XServer server;
    QCoreApplication application(argc, argv);

    Connection connection(xcb_connect(nullptr, nullptr), &xcb_disconnect);
    xcb_connection_t* c = connection.get();
    const auto key = [c](std::initializer_list<xcb_keycode_t> keys) {
        for (const xcb_keycode_t each : keys)
            xcb_test_fake_input(c, XCB_KEY_PRESS, each, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        for (auto each = std::rbegin(keys); each != std::rend(keys); ++each)
            xcb_test_fake_input(c, XCB_KEY_RELEASE, *each, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0,
                                0);
        xcb_flush(c);
    };
    // Keycodes of the US layout Xvfb starts with: Super+Alt+P, "latency", Return.
    const auto openPanel = [&] {
        key({133, 64, 33});
    };
    const auto typeKeyword = [&] {
        for (const xcb_keycode_t each : {46, 38, 28, 26, 57, 54, 29})
            key({each});
    };
    const auto pressReturn = [&] {
        key({36});
    };

    test::WordlarkProgram wordlark;
    wordlark.writePrompt("latency.md", promptText);
    test::TargetWindowProcess target("LatencyTarget");
    if (!wordlark.start()) {
        std::fputs("wordlark did not start\n", stderr);
        return 1;
    }
    ClipboardReader clipboard;
    Figures off;
    Figures on;
    for (std::size_t run = 0; run < 2 * (warmUps + runs); ++run) {
        const bool restoring = run % 2 == 1;
        Figures& figures = restoring ? on : off;
        const bool counted = run >= 2 * warmUps;
        wordlark.writeSettings({restoring ? "restoreClipboard=true" : "restoreClipboard=false"});
        const std::string copied = "copied before run " + std::to_string(run);
        // xclip serves from a process of its own, which must not hold on to
        // the output that runCommand reads to its end.
        test::runCommand(
            {"sh", "-c",
             "printf '%s' '" + copied + "' | xclip -i -selection clipboard >/dev/null"});
        // Its child takes the clipboard after the command has ended.
        if (!waitFor([&] { return clipboard.read() == copied; })) {
            std::fprintf(stderr, "run %zu: xclip did not take the clipboard\n", run);
            figures.failures += counted ? 1 : 0;
            continue;
        }

        const std::size_t shown = wordlark.logCount("show command panel");
        const std::size_t read = wordlark.logCount("clipboard read for giving back: 1 formats, " +
                                                   std::to_string(copied.size()) + " bytes");
        openPanel();
        bool ready = wordlark.waitForLogLine("show command panel", shown + 1) &&
                     wordlark.waitForPanelShown();
        if (ready && restoring)
            ready = wordlark.waitForLogLine("clipboard read for giving back: 1 formats, " +
                                                std::to_string(copied.size()) + " bytes",
                                            read + 1);
        if (!ready) {
            std::fprintf(stderr, "run %zu: the panel did not get ready\n", run);
            figures.failures += counted ? 1 : 0;
            continue;
        }
        typeKeyword();
        const auto start = Clock::now();
        pressReturn();
        const std::optional<long long> text = [&]() -> std::optional<long long> {
            std::optional<long long> found;
            waitFor([&] {
                return (found = eventAfter(target.eventsFile(), "text", nanoseconds(start)))
                    .has_value();
            });
            return found;
        }();
        const auto keys = eventAfter(target.eventsFile(), "key", nanoseconds(start));
        std::optional<Clock::time_point> givenBack;
        if (restoring && waitFor([&] { return clipboard.read() == copied; }))
            givenBack = Clock::now();
        if (!text || !keys || (restoring && !givenBack)) {
            std::fprintf(stderr, "run %zu: %s\n", run,
                         !text ? "no text in the target"
                               : (!keys ? "no key in the target" : "not given back"));
            figures.failures += counted ? 1 : 0;
            continue;
        }
        if (!counted)
            continue;
        figures.returnToText.push_back(static_cast<double>(*text - nanoseconds(start)) / 1e6);
        if (givenBack)
            figures.keysToGivenBack.push_back(static_cast<double>(nanoseconds(*givenBack) - *keys) /
                                              1e6);
    }
    wordlark.stop();

    std::printf("%zu runs each under Xvfb + openbox, off and on alternating\n", runs);
    print("Return -> text, switch off", off.returnToText, off.failures);
    print("Return -> text, switch on", on.returnToText, on.failures);
    print("keys in target -> clipboard given back", on.keysToGivenBack, on.failures);
    return 0;
}
