#pragma once

#include "child_process.h"
#include "temporary_folder.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace wordlark::test {

class MutterSession;
class TestCompositor;

// A native Wayland window with one text field to paste into, started under
// the test's compositor: the Qt target (wordlark_target_window) or a GTK 3
// text view. The constructor returns once the window has the keyboard focus
// (as the compositor tells, or under mutter, which tells nobody, as the
// window itself reports). Every change of the text is written to a file the
// test reads.
class WaylandTargetWindow {
public:
    // The Alacritty and foot terminals run cat, which writes what it reads;
    // their app_ids are always "Alacritty" and "foot", as the paste chord rule
    // knows them. GNOME Terminal (app_id "org.gnome.Terminal", on a server of
    // its own) runs a reader that also reports the terminal's focus.
    // qtOnXwayland is the Qt target as an X11 program under XWayland; its
    // app_id is its class. qtAccessible is the Qt target with its
    // accessibility switched on (as a screen reader does); gtk4 a GTK 4 text
    // view.
    enum class Toolkit {
        qt,
        gtk,
        alacritty,
        foot,
        gnomeTerminal,
        qtOnXwayland,
        qtAccessible,
        gtk4
    };

    WaylandTargetWindow(TestCompositor& compositor, Toolkit toolkit, std::string appId);
    // Qt, GTK and GNOME Terminal only: the test mutter runs no XWayland.
    // Under an AccessibilityBus the GTK windows, and the Qt one with its
    // accessibility on, report their activation on it.
    WaylandTargetWindow(MutterSession& mutter, Toolkit toolkit, std::string appId);
    WaylandTargetWindow(const WaylandTargetWindow&) = delete;
    WaylandTargetWindow& operator=(const WaylandTargetWindow&) = delete;

    const std::string& appId() const { return m_appId; }
    pid_t pid() const { return m_pid; }
    // The field's whole text now.
    std::string text() const;
    // The Qt target's event log (see target_window.cpp); the GTK ones log
    // their focus and text changes, GNOME Terminal its focus changes only,
    // Alacritty and foot nothing.
    std::filesystem::path eventsFile() const { return m_folder.path() / "events"; }

    struct FocusChange {
        bool gained = false;
        std::chrono::nanoseconds time{}; // on the monotonic clock
    };
    // The window gaining and losing the keyboard, as it logged it, in order.
    std::vector<FocusChange> focusChanges() const;
    // Whether the window's last focus change was gaining the keyboard.
    bool hasKeyboard() const;
    bool waitForKeyboard(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Ends the program; its window goes with it.
    void quit();

private:
    void start(Toolkit toolkit, const std::string& xDisplay);

    std::string m_appId;
    TemporaryFolder m_folder;
    std::unique_ptr<ChildProcess> m_server;
    std::unique_ptr<ChildProcess> m_process;
    pid_t m_pid = 0;
};

const char* toolkitName(WaylandTargetWindow::Toolkit toolkit);
// For GoogleTest's messages.
inline void PrintTo(WaylandTargetWindow::Toolkit toolkit, std::ostream* out)
{
    *out << toolkitName(toolkit);
}

} // namespace wordlark::test
