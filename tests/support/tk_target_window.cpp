#include "tk_target_window.h"

#include "event_loop.h"

#include <stdexcept>

namespace wordlark::test {

namespace {

constexpr const char* title = "Wordlark Tk target";

// argv: text file, ready file. The text is saved as UTF-8 with bare line
// feeds, exactly as the widget holds it.
constexpr const char* script = R"(
lassign $argv textPath readyPath
wm title . "Wordlark Tk target"
text .t -width 40 -height 6
pack .t
proc save {} {
    set f [open $::textPath w]
    fconfigure $f -encoding utf-8 -translation lf
    puts -nonewline $f [.t get 1.0 end-1c]
    close $f
    .t edit modified 0
}
bind .t <<Modified>> save
focus .t
update
set f [open $readyPath w]
puts -nonewline $f ready
close $f
)";

} // namespace

TkTargetWindow::TkTargetWindow()
{
    const auto scriptFile = m_folder.write("target.tcl", script);
    const auto ready = m_folder.path() / "ready";
    m_process = std::make_unique<ChildProcess>(std::vector<std::string>{
        "wish", scriptFile.string(), (m_folder.path() / "text").string(), ready.string()});
    if (!spinUntil([&] { return !readFile(ready).empty() || !m_process->isRunning(); },
                   std::chrono::seconds(30)) ||
        readFile(ready).empty())
        throw std::runtime_error("the Tk target window did not appear");
    const CommandResult found =
        runCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", title});
    if (found.exitCode != 0 || found.output.empty())
        throw std::runtime_error("the Tk target window is not on screen");
    m_windowId = static_cast<std::uint32_t>(std::stoul(found.output));
    // Brings it to the front as a click would; --sync waits for the window
    // manager. Without one, it takes the focus itself.
    const std::string window = std::to_string(m_windowId);
    if (runCommand({"xdotool", "windowactivate", "--sync", window}).exitCode != 0 &&
        runCommand({"xdotool", "windowfocus", "--sync", window}).exitCode != 0)
        throw std::runtime_error("the Tk target window could not be activated");
}

std::string TkTargetWindow::text() const
{
    return readFile(m_folder.path() / "text");
}

} // namespace wordlark::test
