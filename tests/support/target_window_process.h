#pragma once

#include "child_process.h"
#include "target_application.h"
#include "temporary_folder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace wordlark::test {

// The wordlark_target_window program, started for a test: a window with one
// focused text field whose text the test can read. The constructor returns
// once the window is on screen and, with a window manager, in front.
class TargetWindowProcess {
public:
    explicit TargetWindowProcess(const std::string& className);
    TargetWindowProcess(const TargetWindowProcess&) = delete;
    TargetWindowProcess& operator=(const TargetWindowProcess&) = delete;

    std::uint32_t windowId() const { return m_windowId; }
    // What the workspace should say about this window.
    TargetApplication application() const;
    // The field's whole text now.
    std::string text() const;
    // The program's event log (see target_window.cpp).
    std::filesystem::path eventsFile() const;
    // Ends the program; its window goes with it.
    void quit();

private:
    std::string m_className;
    TemporaryFolder m_folder;
    std::unique_ptr<ChildProcess> m_process;
    std::uint32_t m_windowId = 0;
    pid_t m_pid = 0;
};

} // namespace wordlark::test
