#pragma once

#include "child_process.h"
#include "scoped_environment.h"
#include "temporary_folder.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <xcb/xcb.h>

namespace wordlark::test {

// The built wordlark program, run as a user would run it, and watched only
// from outside: its log, its files and its windows on the X server. While the
// object lives, this process's HOME and XDG folders point into a temporary
// home (so programs the test runs, wordlark included, see the same folders),
// with logging on and a prompt folder of its own.
class WordlarkProgram {
public:
    WordlarkProgram();
    ~WordlarkProgram();
    WordlarkProgram(const WordlarkProgram&) = delete;
    WordlarkProgram& operator=(const WordlarkProgram&) = delete;

    static const std::string& path();

    const TemporaryFolder& home() const { return m_home; }
    std::filesystem::path promptFolder() const;
    std::filesystem::path settingsFile() const;
    std::filesystem::path logFile() const;
    std::filesystem::path runtimeFolder() const;
    std::filesystem::path socketPath() const;
    std::filesystem::path writePrompt(const std::string& fileName, std::string_view text) const;
    // Rewrites the settings file: logging on, the prompt folder, then these
    // "key=value" lines of the [General] group.
    void writeSettings(const std::vector<std::string>& extraLines = {}) const;

    // Starts the resident program and returns once its start-up is complete:
    // the instance socket listening (or the log saying it runs without) and,
    // unless told otherwise, the hot key registered or refused (a desktop
    // portal may answer that later). False when it did not get that far. The
    // process is kept until the next start or stop(). Its standard error goes
    // to the file when one is named.
    enum class Until { registered, listening };
    bool start(const std::vector<std::string>& arguments = {},
               const std::filesystem::path& standardError = {}, Until until = Until::registered);
    ChildProcess& process() { return *m_process; }
    bool isRunning() { return m_process != nullptr && m_process->isRunning(); }
    // Ends the program (SIGTERM); returns its wait status.
    int stop();

    // Runs wordlark to its end (standard output in the result).
    CommandResult run(const std::vector<std::string>& arguments = {}) const;
    // Runs wordlark to its end and returns what it wrote to standard error.
    CommandResult runForErrors(const std::vector<std::string>& arguments) const;

    // The log's messages, without their timestamps.
    std::vector<std::string> logLines() const;
    std::size_t logCount(std::string_view line) const;
    // Waits (bounded) until the log holds the line at least `count` times.
    bool waitForLogLine(std::string_view line, std::size_t count = 1) const;

    // The command panel's window, or XCB_WINDOW_NONE before it exists.
    xcb_window_t panelWindow();
    bool panelViewable();
    bool panelFocused();
    // Wait (bounded) until the panel is viewable and holds the input focus,
    // or until it is hidden.
    bool waitForPanelShown();
    bool waitForPanelHidden();

private:
    xcb_connection_t* connection();

    TemporaryFolder m_home;
    std::vector<std::unique_ptr<ScopedEnvironment>> m_environment;
    std::unique_ptr<ChildProcess> m_process;
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> m_connection{nullptr,
                                                                                &xcb_disconnect};
};

// Whether a visible window of class Wordlark with exactly this title exists.
bool wordlarkWindowShown(const std::string& title);

} // namespace wordlark::test
