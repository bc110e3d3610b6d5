// Latency of the hot key on a private Xvfb with openbox: from the XTEST press
// until the command panel of the running wordlark is mapped and holds the
// input focus, told by the X server's events. In the same run, the same for
// rofi -dmenu started per press, as a user would bind it instead: until its
// window is mapped and it holds the keyboard.
//
//   wordlark_panel_latency [presses]     (default 30 each, after 3 warm-ups)

#include "child_process.h"
#include "target_window_process.h"
#include "temporary_folder.h"
#include "wordlark_program.h"
#include "x_server.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

using namespace wordlark;
using Clock = std::chrono::steady_clock;

constexpr xcb_keycode_t superKey = 133;
constexpr xcb_keycode_t altKey = 64;
constexpr xcb_keycode_t keyP = 33;
constexpr xcb_keycode_t escapeKey = 9;
constexpr auto runTimeout = std::chrono::seconds(5);

using Connection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>;
using Event = std::unique_ptr<xcb_generic_event_t, void (*)(void*)>;

// Waits for the next event until the deadline; none when the time is up.
std::optional<Event> nextEvent(xcb_connection_t* connection, Clock::time_point deadline)
{
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            return Event(event, &std::free);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&descriptor, 1, static_cast<int>(left.count()) + 1);
    }
}

xcb_window_t inputFocus(xcb_connection_t* connection)
{
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply != nullptr ? reply->focus : xcb_window_t{XCB_WINDOW_NONE};
    std::free(reply);
    return focus;
}

void selectEvents(xcb_connection_t* connection, xcb_window_t window, std::uint32_t mask)
{
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

void chord(xcb_connection_t* connection, std::initializer_list<xcb_keycode_t> keys)
{
    for (const xcb_keycode_t key : keys)
        xcb_test_fake_input(connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0,
                            0);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        xcb_test_fake_input(connection, XCB_KEY_RELEASE, *key, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0,
                            0, 0);
    xcb_flush(connection);
}

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Waits (bounded) until the window holds the input focus again.
bool waitForFocus(xcb_connection_t* connection, xcb_window_t window)
{
    const auto deadline = Clock::now() + runTimeout;
    while (Clock::now() < deadline) {
        if (inputFocus(connection) == window)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// One hot key press: until the panel is mapped and focused, from its own
// StructureNotify and FocusChange events.
std::optional<double> timePanel(xcb_connection_t* connection, xcb_window_t panel)
{
    const auto start = Clock::now();
    chord(connection, {superKey, altKey, keyP});
    bool mapped = false;
    bool focused = false;
    const auto deadline = start + runTimeout;
    while (auto event = nextEvent(connection, deadline)) {
        switch ((*event)->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            mapped =
                mapped || reinterpret_cast<xcb_map_notify_event_t*>(event->get())->window == panel;
            break;
        case XCB_UNMAP_NOTIFY:
            if (reinterpret_cast<xcb_unmap_notify_event_t*>(event->get())->window == panel)
                mapped = false;
            break;
        case XCB_FOCUS_IN: {
            const auto* focus = reinterpret_cast<xcb_focus_in_event_t*>(event->get());
            if (focus->event == panel && focus->detail != XCB_NOTIFY_DETAIL_POINTER)
                focused = true;
            break;
        }
        case XCB_FOCUS_OUT: {
            const auto* focus = reinterpret_cast<xcb_focus_out_event_t*>(event->get());
            if (focus->event == panel && focus->mode != XCB_NOTIFY_MODE_GRAB &&
                focus->detail != XCB_NOTIFY_DETAIL_POINTER)
                focused = false;
            break;
        }
        default:
            break;
        }
        if (mapped && focused)
            return milliseconds(Clock::now() - start);
    }
    return std::nullopt;
}

// One rofi started as a key binding would: until a new window is mapped and
// rofi holds the keyboard (its grab takes it away from the target: FocusOut
// in grab mode), or the focus moved into its window.
std::optional<double> timeRofi(xcb_connection_t* connection, xcb_window_t target,
                               const std::filesystem::path& input,
                               const std::filesystem::path& home)
{
    const auto start = Clock::now();
    test::ChildProcess rofi({"env", "HOME=" + home.string(), "XDG_CONFIG_HOME=" + home.string(),
                             "rofi", "-dmenu", "-input", input.string()});
    bool mapped = false;
    bool holdsKeyboard = false;
    std::optional<double> result;
    const auto deadline = start + runTimeout;
    while (auto event = nextEvent(connection, deadline)) {
        const std::uint8_t type = (*event)->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY)
            mapped = true;
        else if (type == XCB_FOCUS_OUT &&
                 reinterpret_cast<xcb_focus_out_event_t*>(event->get())->event == target)
            holdsKeyboard = true;
        if (mapped && holdsKeyboard) {
            result = milliseconds(Clock::now() - start);
            break;
        }
    }
    rofi.stop();
    return result;
}

struct Summary {
    double median = 0;
    double p90 = 0;
    std::size_t failures = 0;
};

Summary summarise(std::vector<double> values, std::size_t failures)
{
    std::sort(values.begin(), values.end());
    Summary summary;
    summary.failures = failures;
    if (values.empty())
        return summary;
    const auto at = [&](double share) {
        const auto rank =
            static_cast<std::size_t>(share * static_cast<double>(values.size()) + 0.999);
        return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
    };
    summary.median = at(0.5);
    summary.p90 = at(0.9);
    return summary;
}

void print(const char* name, const Summary& summary, std::size_t runs)
{
    std::printf("%-28s median %7.2f ms   p90 %7.2f ms   (%zu presses, %zu failed)\n", name,
                summary.median, summary.p90, runs, summary.failures);
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t presses = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 30;
    constexpr std::size_t warmUps = 3;

    test::XServer server;
    QCoreApplication application(argc, argv);

    Connection connection(xcb_connect(nullptr, nullptr), &xcb_disconnect);
    xcb_connection_t* c = connection.get();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    test::WordlarkProgram wordlark;
    test::TargetWindowProcess target("LatencyTarget");
    const xcb_window_t targetWindow = target.windowId();
    if (!wordlark.start()) {
        std::fputs("wordlark did not start\n", stderr);
        return 1;
    }

    // The first show creates the panel; from then on it is the same window.
    chord(c, {superKey, altKey, keyP});
    if (!wordlark.waitForPanelShown()) {
        std::fputs("the panel did not show\n", stderr);
        return 1;
    }
    const xcb_window_t panel = wordlark.panelWindow();
    chord(c, {escapeKey});
    waitForFocus(c, targetWindow);
    selectEvents(c, panel, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE);

    std::vector<double> panelTimes;
    std::size_t panelFailures = 0;
    for (std::size_t run = 0; run < warmUps + presses; ++run) {
        const auto time = timePanel(c, panel);
        if (run >= warmUps) {
            if (time)
                panelTimes.push_back(*time);
            else
                ++panelFailures;
        }
        chord(c, {escapeKey});
        if (!waitForFocus(c, targetWindow))
            std::fputs("the focus did not come back to the target\n", stderr);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            std::free(event);
    }
    selectEvents(c, panel, 0);
    wordlark.stop();

    // rofi: new windows show up as children of the root (openbox's frames or
    // rofi's own), and its keyboard grab takes the focus from the target.
    test::TemporaryFolder rofiFolder;
    const auto input = rofiFolder.write("input", "greeting\nreview\nsummary\n");
    const auto home = rofiFolder.makeFolder("home");
    selectEvents(c, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    selectEvents(c, targetWindow, XCB_EVENT_MASK_FOCUS_CHANGE);
    std::vector<double> rofiTimes;
    std::size_t rofiFailures = 0;
    for (std::size_t run = 0; run < warmUps + presses; ++run) {
        waitForFocus(c, targetWindow);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            std::free(event);
        const auto time = timeRofi(c, targetWindow, input, home);
        if (run >= warmUps) {
            if (time)
                rofiTimes.push_back(*time);
            else
                ++rofiFailures;
        }
    }

    const Summary wordlarkSummary = summarise(panelTimes, panelFailures);
    const Summary rofiSummary = summarise(rofiTimes, rofiFailures);
    std::puts("Hot key press until the window is mapped and holds the keyboard:");
    print("wordlark (resident)", wordlarkSummary, presses);
    print("rofi -dmenu (per press)", rofiSummary, presses);
    if (rofiSummary.median > 0)
        std::printf("wordlark / rofi median: %.3f\n", wordlarkSummary.median / rofiSummary.median);
    return panelFailures == 0 ? 0 : 1;
}
