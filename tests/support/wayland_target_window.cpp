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


def announce(*_):
    with open(ready_path, "w") as file:
        file.write("ready")
    return False


window = Gtk.Window(title=app_id + " window")
window.set_default_size(400, 200)
view = Gtk.TextView()
text = view.get_buffer()
text.connect("changed", save)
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
}

WaylandTargetWindow::WaylandTargetWindow(MutterSession&, Toolkit toolkit, std::string appId)
    : m_appId(std::move(appId))
{
    if (toolkit != Toolkit::qt && toolkit != Toolkit::gtk)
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
    if (toolkit == Toolkit::qt || toolkit == Toolkit::qtOnXwayland) {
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
    case WaylandTargetWindow::Toolkit::qtOnXwayland:
        break;
    }
    return "Qt on XWayland";
}

} // namespace wordlark::test
