#pragma once

#include "child_process.h"
#include "temporary_folder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace wordlark::test {

// A Tk text widget in its own window (wish), in front and focused once the
// constructor returns: a target from another toolkit than Qt. Every change
// of its text is written to a file the test reads.
class TkTargetWindow {
public:
    TkTargetWindow();
    TkTargetWindow(const TkTargetWindow&) = delete;
    TkTargetWindow& operator=(const TkTargetWindow&) = delete;

    std::uint32_t windowId() const { return m_windowId; }
    std::string text() const;

private:
    TemporaryFolder m_folder;
    std::unique_ptr<ChildProcess> m_process;
    std::uint32_t m_windowId = 0;
};

} // namespace wordlark::test
