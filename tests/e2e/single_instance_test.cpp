// Starting wordlark again, and starting it anew with stored settings, as a
// user or a desktop's own shortcut binding would.

#include "desktop_tools.h"
#include "event_loop.h"
#include "temporary_folder.h"
#include "wordlark_program.h"

#include <gtest/gtest.h>
#include <string>

namespace wordlark::test {
namespace {

// Closes the panel and waits until it is gone.
void closePanel(WordlarkProgram& wordlark)
{
    pressKeys("Escape");
    ASSERT_TRUE(wordlark.waitForPanelHidden());
}

TEST(SingleInstanceTest, ASecondStartOpensThePanelOfTheFirstAndLeavesOneGrab)
{
    WordlarkProgram wordlark;
    ASSERT_TRUE(wordlark.start());

    EXPECT_EQ(wordlark.run().exitCode, 0);
    EXPECT_TRUE(wordlark.waitForLogLine("show command panel", 1));
    EXPECT_TRUE(wordlark.waitForPanelShown());
    closePanel(wordlark);

    EXPECT_EQ(wordlark.run({"--open"}).exitCode, 0);
    EXPECT_TRUE(wordlark.waitForLogLine("show command panel", 2));
    EXPECT_TRUE(wordlark.waitForPanelShown());
    closePanel(wordlark);

    // Each press opens the panel once: nobody else grabbed the key.
    for (std::size_t press = 3; press <= 4; ++press) {
        pressKeys("super+alt+p");
        EXPECT_TRUE(wordlark.waitForLogLine("show command panel", press));
        EXPECT_TRUE(wordlark.waitForPanelShown());
        closePanel(wordlark);
    }
    spinFor(std::chrono::milliseconds(300));
    EXPECT_EQ(wordlark.logCount("show command panel"), 4U);
    EXPECT_EQ(wordlark.logCount("app launched"), 1U);
    EXPECT_TRUE(wordlark.isRunning());
}

TEST(SingleInstanceTest, TheStoredShortcutAndPreferencesSurviveARestart)
{
    WordlarkProgram wordlark;
    // Control + Shift + K: key code 0x28 with the control and shift bits.
    wordlark.writeSettings(
        {"shortcutKeyCode=40", "shortcutModifiers=4608", "shortcutName=Control + Shift + K"});
    const std::string settingsBefore = readFile(wordlark.settingsFile());

    for (std::size_t run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_TRUE(wordlark.start());
        EXPECT_EQ(wordlark.logCount("register shortcut: Control + Shift + K"), run)
            << readFile(wordlark.logFile());

        pressKeys("ctrl+shift+k");
        EXPECT_TRUE(wordlark.waitForLogLine("show command panel", run));
        EXPECT_TRUE(wordlark.waitForPanelShown());
        closePanel(wordlark);

        // The default no longer opens anything.
        pressKeys("super+alt+p");
        spinFor(std::chrono::milliseconds(300));
        EXPECT_EQ(wordlark.logCount("show command panel"), run);

        wordlark.stop();
        const std::string settingsAfter = readFile(wordlark.settingsFile());
        for (const char* line :
             {"loggingEnabled=true", "shortcutKeyCode=40", "shortcutModifiers=4608",
              "shortcutName=Control + Shift + K", "promptFolderPath="})
            EXPECT_NE(settingsAfter.find(line), std::string::npos) << line << "\n" << settingsAfter;
    }
    EXPECT_FALSE(settingsBefore.empty());
}

} // namespace
} // namespace wordlark::test
