#pragma once

#include "child_process.h"
#include "event_loop.h"

#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wordlark::test {

// Runs a command-line tool against the test's X server and expects success.
inline void runTool(const std::vector<std::string>& argv)
{
    const CommandResult result = runCommand(argv);
    EXPECT_EQ(result.exitCode, 0) << argv.front() << " failed";
}

// Keys pressed and text typed as the user would, through xdotool.
inline void pressKeys(const std::string& keys)
{
    runTool({"xdotool", "key", "--clearmodifiers", keys});
}

inline void typeText(const std::string& text)
{
    runTool({"xdotool", "type", "--delay", "10", text});
}

// Shows the window and gives it the keyboard focus; false when that fails.
inline bool showAndActivate(QWidget& window)
{
    // A window shown again before openbox has moved the focus away from it
    // keeps the X focus without Qt hearing of it (no FocusIn): let openbox
    // finish with the hidden one first.
    if (!window.isVisible() && window.windowHandle() != nullptr) {
        const std::string id = std::to_string(window.winId()) + "\n";
        spinUntil(
            [&] {
                return runCommand({"xdotool", "getactivewindow"}).output != id;
            },
            std::chrono::seconds(2));
    }
    window.show();
    if (!spinUntil([&] { return window.windowHandle()->isExposed(); }))
        return false;
    // As a pager would: openbox leaves the focus where it is for a new window
    // of a program that has seen no input yet. A request that reaches openbox
    // before it has mapped the window again is dropped, so ask again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        runTool({"xdotool", "windowactivate", std::to_string(window.winId())});
        if (spinUntil([&] { return window.isActiveWindow(); }, std::chrono::seconds(1)))
            return true;
    }
    return false;
}

} // namespace wordlark::test
