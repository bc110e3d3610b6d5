#pragma once

#include "child_process.h"
#include "temporary_folder.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <xcb/xcb.h>

namespace wordlark::test {

// The built wordlark program, run as a user would run it: its own HOME and
// XDG folders (so instances of different tests never meet), a prompt folder
// and, unless told otherwise, logging on. Watches it only from outside: its
// log file and its windows on the X server.
class WordlarkProcess {
public:
    WordlarkProcess();
    ~WordlarkProcess();
    WordlarkProcess(const WordlarkProcess&) = delete;
    WordlarkProcess& operator=(const WordlarkProcess&) = delete;

    const std::filesystem::path& promptFolder() const { return m_promptFolder; }
    std::filesystem::path settingsFile() const;
    std::filesystem::path logFile() const;
    std::filesystem::path writePrompt(const std::string& fileName, std::string_view text) const;
    // Rewrites the settings file: logging on, the prompt folder, then these
    // "key=value" lines of the [General] group.
    void writeSettings(const std::vector<std::string>& extraLines = {}) const;

    // Starts the program and returns once it has registered its hot key.
    void start();
    bool isRunning();
    // Ends the program (SIGTERM); returns its wait status.
    int stop();
    // Runs wordlark once more with the same folders, to its end.
    CommandResult runAgain(const std::vector<std::string>& arguments = {}) const;

    // The log's messages, without their timestamps.
    std::vector<std::string> logLines() const;
    std::size_t countLogLines(std::string_view line) const;
    // Waits (bounded) until the log holds the line at least `count` times.
    bool waitForLogLine(std::string_view line, std::size_t count = 1) const;

    // The command panel's window, or XCB_WINDOW_NONE before it exists.
    xcb_window_t panelWindow() const;
    bool panelViewable() const;
    bool panelFocused() const;
    // Waits (bounded) until the panel is viewable and holds the input focus.
    bool waitForPanelShown() const;
    bool waitForPanelHidden() const;

private:
    std::vector<std::string> command(const std::vector<std::string>& arguments) const;

    TemporaryFolder m_folder;
    std::filesystem::path m_promptFolder;
    std::unique_ptr<ChildProcess> m_process;
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> m_connection;
};

} // namespace wordlark::test
