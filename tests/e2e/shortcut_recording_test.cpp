// Recording a new shortcut in the settings window of the running program, with
// the keyboard only, and opening the panel with it at once.

#include "child_process.h"
#include "desktop_tools.h"
#include "event_loop.h"
#include "wordlark_program.h"

#include <gtest/gtest.h>
#include <string>

namespace wordlark::test {
namespace {

// The window with this exact title, or an empty text when there is none.
std::string windowNamed(const std::string& title)
{
    std::string id =
        runCommand({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).output;
    if (const auto end = id.find('\n'); end != std::string::npos)
        id.resize(end);
    return id;
}

TEST(ShortcutRecordingTest, ARecordedShortcutOpensThePanelAtOnce)
{
    WordlarkProgram wordlark;
    ASSERT_TRUE(wordlark.start());

    EXPECT_EQ(wordlark.run({"--settings"}).exitCode, 0);
    ASSERT_TRUE(wordlark.waitForLogLine("show settings"));
    std::string settings;
    ASSERT_TRUE(spinUntil([&] { return !(settings = windowNamed("Wordlark Settings")).empty(); }));
    runTool({"xdotool", "windowactivate", "--sync", settings});

    // About Wordlark, Choose, Record: the third control in the tab order.
    runTool({"xdotool", "key", "--clearmodifiers", "Tab", "Tab", "space"});
    runTool({"xdotool", "key", "--clearmodifiers", "ctrl+shift+k"});
    ASSERT_TRUE(wordlark.waitForLogLine("shortcut changed: Ctrl + Shift + K"));
    EXPECT_TRUE(wordlark.waitForLogLine("register shortcut: Ctrl + Shift + K"));

    runTool({"xdotool", "key", "--clearmodifiers", "ctrl+shift+k"});
    EXPECT_TRUE(wordlark.waitForLogLine("show command panel"));
    EXPECT_TRUE(wordlark.waitForPanelShown());

    // The old combination is free again: it opens nothing.
    runTool({"xdotool", "key", "--clearmodifiers", "Escape"});
    ASSERT_TRUE(wordlark.waitForPanelHidden());
    runTool({"xdotool", "key", "--clearmodifiers", "super+alt+p"});
    spinFor(std::chrono::milliseconds(300));
    EXPECT_EQ(wordlark.logCount("show command panel"), 1U);

    // Stored for the next start too.
    const std::string stored = readFile(wordlark.settingsFile());
    EXPECT_NE(stored.find("shortcutName=Ctrl + Shift + K"), std::string::npos) << stored;
}

} // namespace
} // namespace wordlark::test
