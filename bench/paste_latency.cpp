// Latency of one paste on a private Xvfb with openbox: from paste(to:) to the
// text in the target, and from the activation report to the keystroke in the
// target. Each paste goes to the window that is not in front, alternating
// between two real target windows; the targets stamp their key presses and
// text changes with the monotonic clock, which this process shares. Then the
// same from paste(to:) to the text read by the program in a terminal, for
// xterm and for a VTE terminal.
//
//   wordlark_paste_latency [pastes]     (default 60, after 5 warm-up pastes)

#include "in_memory_preferences.h"
#include "paste_service.h"
#include "platform.h"
#include "qt_clipboard.h"
#include "qt_main_queue.h"
#include "target_events.h"
#include "target_window_process.h"
#include "terminal_target.h"
#include "x11_display.h"
#include "x11_keystroke.h"
#include "x11_workspace.h"
#include "x_server.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace wordlark;
using bench::Clock;
using bench::eventAfter;
using bench::nanoseconds;

// Runs the event loop until the target's text ends with the marker (or 10 s pass).
bool waitForText(const test::TargetWindowProcess& target, const std::string& marker)
{
    const auto arrived = [&] {
        const std::string text = target.text();
        return text.size() >= marker.size() &&
               text.compare(text.size() - marker.size(), marker.size(), marker) == 0;
    };
    if (arrived())
        return true;
    QEventLoop loop;
    QFileSystemWatcher watcher({QString::fromStdString(target.eventsFile().parent_path())});
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
        if (arrived())
            loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return arrived();
}

// "<i>" and what follows, built piece by piece: GCC 12 at -O3 takes a chain
// of operator+ for an overlapping copy (a false -Wrestrict).
std::string bracketed(int i, const char* end)
{
    std::string text = "<";
    text += std::to_string(i);
    text += end;
    return text;
}

struct Figures {
    std::vector<double> reportToKey;
    std::vector<double> pasteToReport;
    std::vector<double> pasteToText;
};

void print(const char* name, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&](double fraction) {
        return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
    };
    std::printf("%-52s median %7.3f ms   p10 %7.3f   p90 %7.3f   min %7.3f   max %7.3f  (n=%zu)\n",
                name, at(0.5), at(0.1), at(0.9), values.front(), values.back(), values.size());
}

} // namespace

int main(int argc, char** argv)
{
    const int pastes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    constexpr int warmUp = 5;

    test::XServer server;
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication application(argc, argv);
    const auto display = x11::X11Display::fromQt();
    if (!display) {
        std::fprintf(stderr, "no X11 connection\n");
        return 1;
    }

    x11::X11Workspace workspace(*display);
    x11::X11Keystroke keystroke(*display);
    QtClipboard clipboard;
    InMemoryPreferences preferences;
    // The paste service bounds its wait on the main queue.
    QtMainQueue mainQueue;
    Platform::Installation ports({.preferences = &preferences,
                                  .clipboard = &clipboard,
                                  .workspace = &workspace,
                                  .keystroke = &keystroke,
                                  .mainQueue = &mainQueue});

    test::TargetWindowProcess first("BenchFirst");
    test::TargetWindowProcess second("BenchSecond");
    const auto service = PasteService::create();

    // Added before any paste, so it runs before the service's own handler.
    std::optional<Clock::time_point> reported;
    std::uint64_t expected = 0;
    const auto observer = workspace.activations().add([&](const TargetApplication& activated) {
        if (activated.windowId == expected && !reported)
            reported = Clock::now();
    });

    Figures figures;
    for (int i = 0; i < warmUp + pastes; ++i) {
        const test::TargetWindowProcess& target = i % 2 == 0 ? first : second;
        const std::string marker = bracketed(i, ">");
        clipboard.setText(marker);
        expected = target.windowId();
        reported.reset();

        const auto start = Clock::now();
        service->paste(target.application(), marker);
        if (!waitForText(target, marker)) {
            std::fprintf(stderr, "paste %d did not arrive (text \"%s\", reported %d)\n", i,
                         target.text().c_str(), reported ? 1 : 0);
            return 1;
        }
        const auto key = eventAfter(target.eventsFile(), "key", nanoseconds(start));
        const auto text = eventAfter(target.eventsFile(), "text", nanoseconds(start));
        if (!reported || !key || !text) {
            std::fprintf(stderr, "paste %d: an event is missing\n", i);
            return 1;
        }
        if (i < warmUp)
            continue;
        const auto ms = [](long long from, long long to) {
            return static_cast<double>(to - from) / 1e6;
        };
        figures.reportToKey.push_back(ms(nanoseconds(*reported), *key));
        figures.pasteToReport.push_back(ms(nanoseconds(start), nanoseconds(*reported)));
        figures.pasteToText.push_back(ms(nanoseconds(start), *text));
    }

    std::printf("%d pastes under Xvfb + openbox, alternating between two target windows\n", pastes);
    print("paste(to:) -> activation report", figures.pasteToReport);
    print("activation report -> key in target", figures.reportToKey);
    print("paste(to:) -> text in target", figures.pasteToText);

    // The same into terminals: the text counts once the terminal's program
    // (cat) has read it, which takes a whole line.
    struct Terminal {
        const char* name;
        test::TerminalTarget::Kind kind;
    };
    for (const Terminal& terminal :
         {Terminal{"xterm (Shift+Insert, primary)", test::TerminalTarget::Kind::xterm},
          Terminal{"sakura (VTE, Ctrl+Shift+V)", test::TerminalTarget::Kind::sakura}}) {
        test::TerminalTarget one(terminal.kind);
        test::TerminalTarget other(terminal.kind);
        if (one.windowId() == 0 || other.windowId() == 0) {
            std::fprintf(stderr, "%s did not start\n", terminal.name);
            return 1;
        }
        std::vector<double> pasteToText;
        for (int i = 0; i < warmUp + pastes; ++i) {
            const test::TerminalTarget& target = i % 2 == 0 ? one : other;
            const std::string marker = bracketed(i, ">\n");
            clipboard.setText(marker);
            const auto start = Clock::now();
            service->paste(target.application(), marker);
            const auto arrived = [&] {
                const std::string text = target.text();
                return text.size() >= marker.size() &&
                       text.compare(text.size() - marker.size(), marker.size(), marker) == 0;
            };
            const auto deadline = start + std::chrono::seconds(10);
            while (!arrived() && Clock::now() < deadline)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const auto end = Clock::now();
            if (!arrived()) {
                std::fprintf(stderr, "%s: paste %d did not arrive\n", terminal.name, i);
                return 1;
            }
            if (i >= warmUp)
                pasteToText.push_back(
                    std::chrono::duration<double, std::milli>(end - start).count());
        }
        std::string label = std::string("paste(to:) -> text in ") + terminal.name;
        print(label.c_str(), pasteToText);
    }
    return 0;
}
