#pragma once

#include "child_process.h"
#include "temporary_folder.h"

#include <memory>
#include <string>

namespace wordlark::test {

class TestCompositor;

// A native Wayland window with one text field to paste into, started under
// the test's compositor: the Qt target (wordlark_target_window) or a GTK 3 text
// view. The constructor returns once the window has the keyboard focus.
// Every change of the text is written to a file the test reads.
class WaylandTargetWindow {
public:
    // The Alacritty terminal runs cat, which writes what it reads; its
    // app_id is always "Alacritty", as the paste chord rule knows it.
    // qtOnXwayland is the Qt target as an X11 program under XWayland; its app_id
    // is its class.
    enum class Toolkit { qt, gtk, alacritty, qtOnXwayland };

    WaylandTargetWindow(TestCompositor& compositor, Toolkit toolkit, std::string appId);
    WaylandTargetWindow(const WaylandTargetWindow&) = delete;
    WaylandTargetWindow& operator=(const WaylandTargetWindow&) = delete;

    const std::string& appId() const { return m_appId; }
    pid_t pid() const { return m_pid; }
    // The field's whole text now.
    std::string text() const;
    // The Qt target's event log (see target_window.cpp); the GTK one keeps none.
    std::filesystem::path eventsFile() const { return m_folder.path() / "events"; }
    // Ends the program; its window goes with it.
    void quit();

private:
    std::string m_appId;
    TemporaryFolder m_folder;
    std::unique_ptr<ChildProcess> m_process;
    pid_t m_pid = 0;
};

const char* toolkitName(WaylandTargetWindow::Toolkit toolkit);

} // namespace wordlark::test
