// The built wordlark on X11 and natively under sway, mutter and KWin, side by
// side in one run:
//   open    from the "open" request written to the instance socket until the
//           panel holds the keyboard (X11: the input focus; sway, KWin: the
//           compositor reports the panel's window active; mutter, which
//           reports nothing: the target says it lost the keyboard); on X11
//           under openbox and under sway also from the start of the command
//           `wordlark --open` (spawned as a compositor's binding runs it)
//           until then, beside the floor under that: `wordlark --version`
//           from its start until it ended; under KWin also from the
//           shortcut pressed until then, through KWin's global shortcuts,
//           the desktop portal and its Activated signal;
//   Return  from the Return key (XTEST on X11, a virtual keyboard under sway,
//           mutter's remote desktop service under mutter, fake input under
//           KWin) until the prompt's text is in a Qt target
//           window (under mutter also Qt with its accessibility on, GTK 3
//           and GTK 4 ones), which stamps its text changes with the monotonic
//           clock this process shares.
// X11 runs on a private Xvfb under openbox, xfwm4, metacity and KWin in turn,
// the compositors headless. The longest Return of all is what the paste
// service's bound on the wait for the target must stay well above. They refuse
// to run as root: as root, run this through tests/support/run_as_test_user.sh
// (see README).
//
//   wordlark_open_latency [runs [desktop...]]
//     runs      per road, after 3 warm-ups (default 30)
//     desktops  among x11, sway, mutter and kwin, as arguments or separated
//               by commas (default all)
//   With LATENCY_DEBUG set it says why a run failed; WORDLARK_PROGRAM names
//   another build of wordlark to drive (an earlier one, to compare).

#include "accessibility_bus.h"
#include "fake_input_test_keyboard.h"
#include "kwin_session.h"
#include "mutter_session.h"
#include "private_session_bus.h"
#include "remote_desktop_test_keyboard.h"
#include "sway_session.h"
#include "target_events.h"
#include "target_window_process.h"
#include "virtual_test_keyboard.h"
#include "wayland_display.h"
#include "wayland_target_window.h"
#include "wayland_workspace.h"
#include "wordlark_program.h"
#include "x_server.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

using namespace wordlark;
using bench::Clock;
using bench::eventAfter;
using bench::nanoseconds;
using bench::waitFor;

constexpr std::size_t warmUps = 3;
const std::string promptText = "Latency check: a short prompt.\n";

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// A connected client of the instance socket; the request is written later,
// when the clock runs.
class SocketClient {
public:
    explicit SocketClient(const std::filesystem::path& path)
        : m_descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string text = path.string();
        if (m_descriptor < 0 || text.size() >= sizeof address.sun_path)
            return;
        std::copy(text.begin(), text.end(), address.sun_path);
        m_connected = ::connect(m_descriptor, reinterpret_cast<const sockaddr*>(&address),
                                sizeof address) == 0;
    }
    ~SocketClient()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    bool send(const std::string& line)
    {
        return m_connected &&
               ::write(m_descriptor, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }

private:
    int m_descriptor;
    bool m_connected = false;
};

// Opens the panel as a compositor's binding does: starts `wordlark --open`,
// which the clock times from its start. Each command is reaped before the
// next one starts (long done by then) and when the object goes.
class OpenCommand {
public:
    OpenCommand() = default;
    ~OpenCommand() { reap(); }
    OpenCommand(const OpenCommand&) = delete;
    OpenCommand& operator=(const OpenCommand&) = delete;

    bool run(const char* option = "--open")
    {
        reap();
        const std::string program = test::WordlarkProgram::path();
        char* const arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(option),
                                   nullptr};
        // What it prints goes nowhere, as from a compositor's binding.
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const bool spawned =
            ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, arguments, environ) == 0;
        ::posix_spawn_file_actions_destroy(&actions);
        return spawned;
    }

    // Until the command has ended.
    void finish() { reap(); }

private:
    void reap()
    {
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }

    pid_t m_pid = 0;
};

// Dispatches what the compositor sends within the bound, asleep until it
// does.
void awaitEvents(wl_display* display, std::chrono::milliseconds bound)
{
    while (::wl_display_prepare_read(display) != 0)
        ::wl_display_dispatch_pending(display);
    ::wl_display_flush(display);
    pollfd readable{.fd = ::wl_display_get_fd(display), .events = POLLIN, .revents = 0};
    if (::poll(&readable, 1, static_cast<int>(bound.count())) <= 0) {
        ::wl_display_cancel_read(display);
        return;
    }
    ::wl_display_read_events(display);
    ::wl_display_dispatch_pending(display);
}

// One desktop's way of driving the road.
struct Road {
    // Opens the panel; by default through the instance socket, as
    // `wordlark --open` does.
    std::function<bool(test::WordlarkProgram&)> open = [](test::WordlarkProgram& wordlark) {
        return SocketClient(wordlark.socketPath()).send("open\n");
    };
    std::function<bool()> panelHoldsKeyboard;
    std::function<bool()> targetHoldsKeyboard;
    std::function<void(const std::string&)> type;
    std::function<void()> pressReturn;
    std::filesystem::path targetEvents;
    std::function<std::string()> targetText;
};

struct Figures {
    std::vector<double> open;
    std::vector<double> paste;
    std::size_t failures = 0;
};

Figures failed(std::size_t runs)
{
    Figures figures;
    figures.failures = runs;
    return figures;
}

Figures measure(test::WordlarkProgram& wordlark, const Road& road, std::size_t runs)
{
    Figures figures;
    std::size_t pasted = road.targetText().size();
    for (std::size_t run = 0; run < warmUps + runs; ++run) {
        const bool counted = run >= warmUps;
        const auto opened = Clock::now();
        if (!road.open(wordlark) || !waitFor(road.panelHoldsKeyboard)) {
            if (std::getenv("LATENCY_DEBUG"))
                std::printf("  run %zu: the panel did not get the keyboard\n", run);
            ++figures.failures;
            continue;
        }
        const auto open = Clock::now() - opened;
        road.type("latency");
        // Until the panel has read the keyword.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto returned = Clock::now();
        road.pressReturn();
        pasted += promptText.size();
        const bool arrived = waitFor([&] { return road.targetText().size() >= pasted; });
        const auto changed = eventAfter(road.targetEvents, "text", nanoseconds(returned));
        if (!arrived || !changed || road.targetText().size() != pasted) {
            if (std::getenv("LATENCY_DEBUG"))
                std::printf("  run %zu: text %s, change %s, %zu of %zu bytes\n", run,
                            arrived ? "arrived" : "missing", changed ? "logged" : "not logged",
                            road.targetText().size(), pasted);
            ++figures.failures;
            pasted = road.targetText().size();
        } else if (counted) {
            figures.open.push_back(milliseconds(open));
            figures.paste.push_back(static_cast<double>(*changed - nanoseconds(returned)) / 1e6);
        }
        waitFor(road.targetHoldsKeyboard);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return figures;
}

// The floor under a command's figure: `wordlark --version` started and
// ended, which a command that reaches the running Wordlark cannot undercut.
Figures commandStart(std::size_t runs)
{
    Figures figures;
    OpenCommand command;
    for (std::size_t run = 0; run < warmUps + runs; ++run) {
        const auto started = Clock::now();
        if (!command.run("--version")) {
            ++figures.failures;
            continue;
        }
        command.finish();
        if (run >= warmUps)
            figures.open.push_back(milliseconds(Clock::now() - started));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return figures;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

double percentile90(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * 9 / 10)];
}

// An X11 window manager, started on the benchmark's X server.
struct WindowManager {
    const char* name;
    std::vector<std::string> command;
};

// Opened through the socket, and with `byCommand` also by the command.
std::pair<Figures, std::optional<Figures>> onX11(std::size_t runs,
                                                 const WindowManager& windowManager, bool byCommand)
{
    // xfwm4 keeps its settings in xfconf, which needs a session bus.
    test::PrivateSessionBus bus;
    test::XServer server;
    if (windowManager.command.front() != "openbox") {
        server.stopWindowManager();
        server.startWindowManager(windowManager.command);
    }
    test::WordlarkProgram wordlark;
    wordlark.writePrompt("latency.md", promptText);
    test::TargetWindowProcess target("LatencyTarget");
    if (!wordlark.start())
        return {failed(runs), byCommand ? std::optional(failed(runs)) : std::nullopt};
    using Connection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>;
    Connection connection(xcb_connect(nullptr, nullptr), &xcb_disconnect);
    xcb_connection_t* c = connection.get();
    const auto focus = [c] {
        const std::unique_ptr<xcb_get_input_focus_reply_t, void (*)(void*)> reply(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
        return reply ? reply->focus : xcb_window_t{XCB_WINDOW_NONE};
    };
    const auto key = [c](xcb_keycode_t keycode) {
        xcb_test_fake_input(c, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0,
                            0);
        xcb_flush(c);
    };
    // Keycodes of the US layout Xvfb starts with.
    const auto type = [&](const std::string& text) {
        static const std::string row1 = "qwertyuiop", row2 = "asdfghjkl", row3 = "zxcvbnm";
        for (const char letter : text) {
            xcb_keycode_t keycode = 0;
            if (const auto at = row1.find(letter); at != std::string::npos)
                keycode = static_cast<xcb_keycode_t>(24 + at);
            else if (const auto at2 = row2.find(letter); at2 != std::string::npos)
                keycode = static_cast<xcb_keycode_t>(38 + at2);
            else if (const auto at3 = row3.find(letter); at3 != std::string::npos)
                keycode = static_cast<xcb_keycode_t>(52 + at3);
            key(keycode);
        }
    };
    // The panel is one window for the program's life: looked up once.
    xcb_window_t panel = XCB_WINDOW_NONE;
    Road road{
        .panelHoldsKeyboard =
            [&] {
                if (panel == XCB_WINDOW_NONE)
                    panel = wordlark.panelWindow();
                return panel != XCB_WINDOW_NONE && focus() == panel;
            },
        .targetHoldsKeyboard = [&] { return focus() == target.windowId(); },
        .type = type,
        .pressReturn = [&] { key(36); },
        .targetEvents = target.eventsFile(),
        .targetText = [&] { return target.text(); },
    };
    const Figures bySocket = measure(wordlark, road, runs);
    if (!byCommand)
        return {bySocket, std::nullopt};
    OpenCommand command;
    road.open = [&](test::WordlarkProgram&) {
        return command.run();
    };
    return {bySocket, measure(wordlark, road, runs)};
}

// Twice: opened through the socket, then by the command.
std::pair<Figures, Figures> onSway(std::size_t runs)
{
    test::SwaySession sway({"for_window [app_id=\"wordlark\"] floating enable"});
    test::WordlarkProgram wordlark;
    wordlark.writePrompt("latency.md", promptText);
    test::VirtualTestKeyboard keyboard;
    test::WaylandTargetWindow target(sway, test::WaylandTargetWindow::Toolkit::qt,
                                     "latency.target");
    if (!wordlark.start())
        return {failed(runs), failed(runs)};
    // What the compositor reports, on a connection of this process's own.
    const auto display = wayland::WaylandDisplay::connect();
    if (!display || !display->toplevelManager())
        return {failed(runs), failed(runs)};
    wayland::WaylandWorkspace workspace(*display);
    // Told by the compositor's events as they come: a round trip asked every
    // 200 µs kept sway and this process busy on the cores a command's start
    // needs.
    const auto activeIs = [&](const std::string& appId) {
        awaitEvents(display->display(), std::chrono::milliseconds(1));
        const auto front = workspace.frontmostApplication();
        return front && front->windowClass == appId;
    };
    Road road{
        .panelHoldsKeyboard = [&] { return activeIs("wordlark"); },
        .targetHoldsKeyboard = [&] { return activeIs(target.appId()); },
        .type = [&](const std::string& text) { keyboard.type(text); },
        .pressReturn = [&] { keyboard.press("Return"); },
        .targetEvents = target.eventsFile(),
        .targetText = [&] { return target.text(); },
    };
    const Figures bySocket = measure(wordlark, road, runs);
    OpenCommand command;
    road.open = [&](test::WordlarkProgram&) {
        return command.run();
    };
    return {bySocket, measure(wordlark, road, runs)};
}

// A connection of this process's own to a bus, for one run: Qt connects its
// session bus once per process, to the first mutter's.
class BusConnection {
public:
    explicit BusConnection(const std::string& address)
        : m_name(QStringLiteral("latency-bus-%1").arg(++s_count)),
          m_bus(QDBusConnection::connectToBus(QString::fromStdString(address), m_name))
    {
    }
    ~BusConnection() { QDBusConnection::disconnectFromBus(m_name); }
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    const QDBusConnection& bus() const { return m_bus; }

private:
    static inline int s_count = 0;
    QString m_name;
    QDBusConnection m_bus;
};

// Mutter tells no client which window has the keyboard: the target says so.
// The session runs an accessibility bus, as GNOME's
// does: GTK targets report their activation on it, the Qt one only with its
// accessibility on.
Figures onMutter(std::size_t runs, test::WaylandTargetWindow::Toolkit toolkit)
{
    test::MutterSession mutter;
    const test::AccessibilityBus accessibilityBus;
    test::WordlarkProgram wordlark;
    wordlark.writePrompt("latency.md", promptText);
    const BusConnection bus(mutter.busAddress());
    test::RemoteDesktopTestKeyboard keyboard(bus.bus());
    test::WaylandTargetWindow target(mutter, toolkit, "latency.target");
    if (!wordlark.start())
        return failed(runs);
    const Road road{
        .panelHoldsKeyboard = [&] { return !target.hasKeyboard(); },
        .targetHoldsKeyboard = [&] { return target.hasKeyboard(); },
        .type = [&](const std::string& text) { keyboard.type(text); },
        .pressReturn = [&] { keyboard.press("Return"); },
        .targetEvents = target.eventsFile(),
        .targetText = [&] { return target.text(); },
    };
    return measure(wordlark, road, runs);
}

// Twice: opened through the socket, then through the shortcut.
std::pair<Figures, Figures> onKwin(std::size_t runs)
{
    test::KwinSession kwin(
        {.fakeInputPrograms = {"/proc/self/exe", test::WordlarkProgram::path()}});
    test::WordlarkProgram wordlark;
    wordlark.writePrompt("latency.md", promptText);
    test::FakeInputTestKeyboard keyboard;
    test::WaylandTargetWindow target(kwin, test::WaylandTargetWindow::Toolkit::qt,
                                     "latency.target");
    if (!wordlark.start())
        return {failed(runs), failed(runs)};
    Road road{
        .panelHoldsKeyboard = [&] { return kwin.focusedAppId() == "wordlark"; },
        .targetHoldsKeyboard = [&] { return kwin.focusedAppId() == target.appId(); },
        .type = [&](const std::string& text) { keyboard.type(text); },
        .pressReturn = [&] { keyboard.press("Return"); },
        .targetEvents = target.eventsFile(),
        .targetText = [&] { return target.text(); },
    };
    const Figures bySocket = measure(wordlark, road, runs);
    road.open = [&](test::WordlarkProgram&) {
        keyboard.press("Super+Alt+p");
        return true;
    };
    return {bySocket, measure(wordlark, road, runs)};
}

void print(const char* name, const std::vector<double>& values)
{
    const double longest = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    std::printf("  %-8s median %7.2f ms   p90 %7.2f ms   max %7.2f ms   (%zu runs)\n", name,
                median(values), percentile90(values), longest, values.size());
}

void print(const std::string& desktop, const Figures& figures)
{
    std::printf("%s, %zu failed:\n", desktop.c_str(), figures.failures);
    print("open", figures.open);
    if (!figures.paste.empty())
        print("Return", figures.paste);
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t runs = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 30;
    std::string chosen = ",";
    for (int argument = 2; argument < argc; ++argument)
        chosen += std::string(argv[argument]) + ",";
    const auto runsOn = [&chosen](const char* desktop) {
        return chosen == "," || chosen.find("," + std::string(desktop) + ",") != std::string::npos;
    };
    QCoreApplication application(argc, argv);
    // Window managers that keep new windows from taking the keyboard, beside
    // openbox.
    const WindowManager windowManagers[] = {
        {"openbox", {"openbox", "--sm-disable"}},
        {"xfwm4", {"env", "NO_AT_BRIDGE=1", "xfwm4", "--compositor=off"}},
        {"metacity",
         {"env", "DBUS_SESSION_BUS_ADDRESS=disabled:", "NO_AT_BRIDGE=1", "metacity", "--sm-disable",
          "--compositor=none"}},
        {"KWin",
         {"env", "KWIN_COMPOSE=N", "DBUS_SESSION_BUS_ADDRESS=disabled:", "kwin_x11", "--replace"}},
    };
    std::vector<std::pair<std::string, Figures>> results;
    for (const WindowManager& windowManager : windowManagers) {
        if (!runsOn("x11"))
            break;
        const std::string name = std::string("X11 (Xvfb + ") + windowManager.name + ")";
        // The command's start beside the socket under one window manager.
        auto [bySocket, byCommand] = onX11(runs, windowManager, &windowManager == windowManagers);
        results.emplace_back(name, bySocket);
        if (byCommand)
            results.emplace_back(name + ", opened by `wordlark --open`", *byCommand);
    }
    if (runsOn("sway")) {
        const auto [sway, swayCommand] = onSway(runs);
        results.emplace_back("sway (headless, native Wayland)", sway);
        results.emplace_back("sway, opened by `wordlark --open`", swayCommand);
    }
    if (runsOn("x11") || runsOn("sway"))
        results.emplace_back("a command's start alone (`wordlark --version` until it ended)",
                             commandStart(runs));
    if (runsOn("mutter"))
        for (const auto toolkit :
             {test::WaylandTargetWindow::Toolkit::qt,
              test::WaylandTargetWindow::Toolkit::qtAccessible,
              test::WaylandTargetWindow::Toolkit::gtk, test::WaylandTargetWindow::Toolkit::gtk4}) {
            const std::string name = std::string("mutter (headless, native Wayland), ") +
                                     test::toolkitName(toolkit) + " target";
            // A target that cannot start (GTK 4's introspection data missing,
            // say) fails its own road; the other targets are still measured.
            try {
                results.emplace_back(name, onMutter(runs, toolkit));
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s not measured: %s\n", name.c_str(), error.what());
                results.emplace_back(name, failed(runs));
            }
        }
    if (runsOn("kwin")) {
        const auto [kwin, kwinShortcut] = onKwin(runs);
        results.emplace_back("KWin (headless, native Wayland)", kwin);
        results.emplace_back("KWin, opened with the shortcut (portal)", kwinShortcut);
    }

    std::puts("open: the request on the socket (opened by `wordlark --open`: from the command's\n"
              "      start; with the shortcut: from its key) until the panel holds the keyboard");
    std::puts("Return: the key until the text is in the target (Qt unless named)");
    std::size_t failures = 0;
    for (const auto& [desktop, figures] : results) {
        print(desktop, figures);
        failures += figures.failures;
    }
    return failures == 0 ? 0 : 1;
}
