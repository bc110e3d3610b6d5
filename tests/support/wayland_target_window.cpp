#include "wayland_target_window.h"

#include "test_compositor.h"
#include "wait_until.h"

#include <fstream>
#include <stdexcept>

namespace wordlark::test {

namespace {

// argv: text file, ready file, app_id, events file. GTK takes the Wayland
// app_id from the program name. The text is saved as UTF-8, exactly as the
// view holds it; the events file gets the window's focus changes as the Qt
// target writes them.
constexpr const char* gtkScript = R"(
import os
import sys
import time

from gi.repository import GLib

text_path, ready_path, app_id, events_path = sys.argv[1:5]
GLib.set_prgname(app_id)

import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk


def save(*_):
    start, end = text.get_bounds()
    part = text_path + ".part"
    with open(part, "w", encoding="utf-8", newline="") as file:
        file.write(text.get_text(start, end, True))
    os.replace(part, text_path)


def note(kind):
    with open(events_path, "a") as file:
        file.write("%s %d\n" % (kind, time.monotonic_ns()))
    return False


def changed(*_):
    # Logged first: whoever sees the new text finds its change logged.
    note("text")
    save()


def announce(*_):
    with open(ready_path, "w") as file:
        file.write("ready")
    return False


window = Gtk.Window(title=app_id + " window")
window.set_default_size(400, 200)
view = Gtk.TextView()
text = view.get_buffer()
text.connect("changed", changed)
save()
window.add(view)
window.connect("destroy", Gtk.main_quit)
window.connect("map-event", announce)
window.connect("focus-in-event", lambda *_: note("focus-in"))
window.connect("focus-out-event", lambda *_: note("focus-out"))
window.show_all()
view.grab_focus()
Gtk.main()
)";

// The same as a GTK 4 window; GTK 4 tells the window's focus as its
// is-active property.
constexpr const char* gtk4Script = R"(
import os
import sys
import time

from gi.repository import GLib

text_path, ready_path, app_id, events_path = sys.argv[1:5]
GLib.set_prgname(app_id)

import gi
gi.require_version("Gtk", "4.0")
from gi.repository import Gtk


def save(*_):
    start, end = text.get_bounds()
    part = text_path + ".part"
    with open(part, "w", encoding="utf-8", newline="") as file:
        file.write(text.get_text(start, end, True))
    os.replace(part, text_path)


def note(kind):
    with open(events_path, "a") as file:
        file.write("%s %d\n" % (kind, time.monotonic_ns()))


def changed(*_):
    # Logged first: whoever sees the new text finds its change logged.
    note("text")
    save()


def announce(*_):
    with open(ready_path, "w") as file:
        file.write("ready")


loop = GLib.MainLoop()
window = Gtk.Window(title=app_id + " window")
window.set_default_size(400, 200)
view = Gtk.TextView()
text = view.get_buffer()
text.connect("changed", changed)
save()
window.set_child(view)
window.connect("close-request", lambda *_: loop.quit())
window.connect("map", announce)
window.connect("notify::is-active",
               lambda *_: note("focus-in" if window.is_active() else "focus-out"))
window.present()
view.grab_focus()
loop.run()
)";

// argv: text file, ready file, events file. Runs inside a terminal: reads the
// terminal's input raw and saves it as the text (a terminal hands a pasted
// line break over as a carriage return, which is written back as the line
// break it was), and asks the terminal to report its focus (DECSET 1004,
// which VTE answers at once with the current state), which it logs as the Qt
// target does.
constexpr const char* terminalReaderScript = R"py(
import os
import sys
import time
import tty

text_path, ready_path, events_path = sys.argv[1:4]
tty.setraw(0)
os.write(1, b"\x1b[?1004h")
reports = {b"\x1b[I": "focus-in", b"\x1b[O": "focus-out"}
text = b""
pending = b""


def note(kind):
    with open(events_path, "a") as file:
        file.write("%s %d\n" % (kind, time.monotonic_ns()))


def save():
    part = text_path + ".part"
    with open(part, "wb") as file:
        file.write(text.replace(b"\r", b"\n"))
    os.replace(part, text_path)


save()
with open(ready_path, "w") as file:
    file.write("ready")
while True:
    chunk = os.read(0, 65536)
    if not chunk:
        break
    pending += chunk
    while pending:
        start = pending.find(b"\x1b[")
        if start < 0:
            text, pending = text + pending, b""
            break
        text, pending = text + pending[:start], pending[start:]
        if len(pending) < 3:
            break
        kind = reports.get(pending[:3])
        if kind:
            note(kind)
            pending = pending[3:]
        else:
            text, pending = text + pending[:1], pending[1:]
    save()
)py";

// Whether the target writes its focus changes into its events file.
bool logsFocus(WaylandTargetWindow::Toolkit toolkit)
{
    using Toolkit = WaylandTargetWindow::Toolkit;
    return toolkit != Toolkit::alacritty && toolkit != Toolkit::foot;
}

} // namespace

WaylandTargetWindow::WaylandTargetWindow(TestCompositor& compositor, Toolkit toolkit,
                                         std::string appId)
    : m_appId(std::move(appId))
{
    start(toolkit, compositor.xDisplay());
    if (!compositor.waitForFocus(m_appId))
        throw std::runtime_error(std::string("the ") + toolkitName(toolkit) + " target " + m_appId +
                                 " did not get the focus; " + compositor.focusedAppId() +
                                 " has it");
    // The compositor tells before the program has handled its first
    // activation, and Qt 6.4 asks to be activated while it does: a panel
    // opened in between lost the keyboard to that request (KDE road test,
    // WAYLAND_DEBUG, about 1 run in 10).
    if (logsFocus(toolkit) && !waitForKeyboard())
        throw std::runtime_error(std::string("the ") + toolkitName(toolkit) + " target " + m_appId +
                                 " was told of no keyboard");
}

WaylandTargetWindow::WaylandTargetWindow(MutterSession&, Toolkit toolkit, std::string appId)
    : m_appId(std::move(appId))
{
    if (toolkit != Toolkit::qt && toolkit != Toolkit::gtk && toolkit != Toolkit::gnomeTerminal &&
        toolkit != Toolkit::qtAccessible && toolkit != Toolkit::gtk4)
        throw std::invalid_argument(std::string("the test mutter runs no ") + toolkitName(toolkit) +
                                    " target");
    start(toolkit, {});
    if (!waitForKeyboard())
        throw std::runtime_error(std::string("the ") + toolkitName(toolkit) + " target " + m_appId +
                                 " did not get the keyboard");
}

void WaylandTargetWindow::start(Toolkit toolkit, const std::string& xDisplay)
{
    const auto textFile = m_folder.path() / "text";
    const auto ready = m_folder.path() / "ready";
    std::vector<std::string> argv;
    if (toolkit == Toolkit::qt || toolkit == Toolkit::qtOnXwayland ||
        toolkit == Toolkit::qtAccessible) {
        argv = {WORDLARK_TARGET_WINDOW,
                "--class",
                m_appId,
                "--title",
                m_appId + " window",
                "--text",
                textFile.string(),
                "--ready",
                ready.string(),
                "--events",
                eventsFile().string()};
        if (toolkit == Toolkit::qtOnXwayland)
            argv.insert(argv.begin(), {"env", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + xDisplay});
        if (toolkit == Toolkit::qtAccessible)
            argv.insert(argv.begin(), {"env", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"});
    } else if (toolkit == Toolkit::alacritty) {
        m_appId = "Alacritty";
        argv = {"alacritty",
                "-e",
                "sh",
                "-c",
                "printf ready > \"$1\"; exec cat > \"$2\"",
                "sh",
                ready.string(),
                textFile.string()};
    } else if (toolkit == Toolkit::foot) {
        m_appId = "foot";
        argv = {"foot",
                "sh",
                "-c",
                "printf ready > \"$1\"; exec cat > \"$2\"",
                "sh",
                ready.string(),
                textFile.string()};
    } else if (toolkit == Toolkit::gnomeTerminal) {
        // A terminal server of the target's own on the test's session bus,
        // which starts nothing by itself; its settings in memory.
        m_appId = "org.gnome.Terminal";
        const auto script = m_folder.write("reader.py", terminalReaderScript);
        m_server = std::make_unique<ChildProcess>(
            std::vector<std::string>{"env", "GSETTINGS_BACKEND=memory", "LANG=C.UTF-8",
                                     "/usr/libexec/gnome-terminal-server"});
        if (runCommand({"gdbus", "wait", "--session", "--timeout", "20", "org.gnome.Terminal"})
                .exitCode != 0)
            throw std::runtime_error("GNOME Terminal's server did not start");
        argv = {"env",          "LANG=C.UTF-8",       "gnome-terminal", "--wait",
                "--",           "/usr/bin/python3",   script.string(),  textFile.string(),
                ready.string(), eventsFile().string()};
    } else if (toolkit == Toolkit::gtk4) {
        const auto script = m_folder.write("target.py", gtk4Script);
        argv = {"python3",      script.string(), textFile.string(),
                ready.string(), m_appId,         eventsFile().string()};
    } else {
        const auto script = m_folder.write("target.py", gtkScript);
        argv = {"python3",      script.string(), textFile.string(),
                ready.string(), m_appId,         eventsFile().string()};
    }
    m_process = std::make_unique<ChildProcess>(argv);
    m_pid = m_process->pid();
    if (!waitUntil([&] { return !readFile(ready).empty() || !m_process->isRunning(); },
                   std::chrono::seconds(30)) ||
        readFile(ready).empty())
        throw std::runtime_error(std::string("the ") + toolkitName(toolkit) + " target " + m_appId +
                                 " did not appear");
}

std::vector<WaylandTargetWindow::FocusChange> WaylandTargetWindow::focusChanges() const
{
    std::vector<FocusChange> changes;
    std::ifstream in(eventsFile());
    std::string kind;
    long long time = 0;
    while (in >> kind >> time) {
        if (kind == "focus-in" || kind == "focus-out")
            changes.push_back({kind == "focus-in", std::chrono::nanoseconds(time)});
    }
    return changes;
}

bool WaylandTargetWindow::hasKeyboard() const
{
    const auto changes = focusChanges();
    return !changes.empty() && changes.back().gained;
}

bool WaylandTargetWindow::waitForKeyboard(std::chrono::milliseconds timeout) const
{
    return waitUntil([&] { return hasKeyboard(); }, timeout);
}

std::string WaylandTargetWindow::text() const
{
    return readFile(m_folder.path() / "text");
}

void WaylandTargetWindow::quit()
{
    m_process->stop();
    // The terminal's window goes with its server, not with the client.
    m_server.reset();
}

const char* toolkitName(WaylandTargetWindow::Toolkit toolkit)
{
    switch (toolkit) {
    case WaylandTargetWindow::Toolkit::qt:
        return "Qt";
    case WaylandTargetWindow::Toolkit::gtk:
        return "GTK";
    case WaylandTargetWindow::Toolkit::alacritty:
        return "Alacritty";
    case WaylandTargetWindow::Toolkit::foot:
        return "foot";
    case WaylandTargetWindow::Toolkit::gnomeTerminal:
        return "GNOME Terminal";
    case WaylandTargetWindow::Toolkit::qtAccessible:
        return "accessible Qt";
    case WaylandTargetWindow::Toolkit::gtk4:
        return "GTK 4";
    case WaylandTargetWindow::Toolkit::qtOnXwayland:
        break;
    }
    return "Qt on XWayland";
}

} // namespace wordlark::test
