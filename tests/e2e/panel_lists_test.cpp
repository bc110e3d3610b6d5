// What the panel finds besides a typed keyword, driven from outside as a user
// would: the built wordlark, a real window in front, keys sent with xdotool.
// A search by text, a keyword recalled after a restart, and a keyword in a
// sub-folder completed one segment at a time, each pasted byte for byte.

#include "desktop_tools.h"
#include "event_loop.h"
#include "log_lines.h"
#include "target_window_process.h"
#include "wordlark_program.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wordlark::test {
namespace {

// Reaches a prompt without its whole keyword being typed: by searching its text, by stepping back
// through earlier runs, and by completing a folder path. Each test writes its prompt files, puts a
// target window in front and only then starts the program, so that window is active when the panel
// opens. The target's text shows what arrived, and the log shows which way the panel took.
class PanelListsTest : public testing::Test {
protected:
    void openPanel()
    {
        // Counted before the key press: with one show already logged, the wait below is for a
        // second line, so an earlier opening cannot pass for this one.
        const std::size_t shown = m_wordlark.logCount("show command panel");
        pressKeys("super+alt+p");
        ASSERT_TRUE(m_wordlark.waitForLogLine("show command panel", shown + 1));
        ASSERT_TRUE(m_wordlark.waitForPanelShown()) << joined(m_wordlark.logLines());
    }

    WordlarkProgram m_wordlark;
};

TEST_F(PanelListsTest, ASearchByTextPastesTheSelectedPromptExactly)
{
    const std::string wanted = "Check this code for security holes.\n"
                               "Grüße — «quotes» 👋\n\tindented\n\nlast line";
    m_wordlark.writePrompt("audit.md", wanted);
    m_wordlark.writePrompt("greeting.md", "Hello, no security here.\n");
    m_wordlark.writePrompt("old.txt", "Security HOLES of the past.\n");
    m_wordlark.writePrompt("latin.md", "security holes caf\xE9\n"); // not UTF-8: never found
    TargetWindowProcess target("SearchTarget");
    ASSERT_TRUE(m_wordlark.start());

    openPanel();
    typeText("/HOLES security");
    // Two of the four files match: audit and old hold both words, whatever their case and order,
    // while greeting lacks holes and latin is not UTF-8.
    ASSERT_TRUE(m_wordlark.waitForLogLine("search: matches=2")) << joined(m_wordlark.logLines());
    // audit first, old second: Down selects old, Up goes back to audit.
    pressKeys("Down");
    pressKeys("Up");
    pressKeys("Return");

    ASSERT_TRUE(spinUntil([&] { return target.text() == wanted; })) << target.text();
    EXPECT_TRUE(m_wordlark.waitForPanelHidden());
    EXPECT_TRUE(inOrder(m_wordlark.logLines(), {"run command: audit", "run succeeded: audit"}))
        << joined(m_wordlark.logLines());
}

TEST_F(PanelListsTest, UpRecallsTheLastPastedKeywordAfterARestart)
{
    m_wordlark.writePrompt("greeting.md", "Hello");
    m_wordlark.writePrompt("thanks.md", "Thanks!");
    TargetWindowProcess target("RecallTarget");
    ASSERT_TRUE(m_wordlark.start());
    for (const char* keyword : {"thanks", "greeting"}) {
        openPanel();
        typeText(keyword);
        pressKeys("Return");
        ASSERT_TRUE(m_wordlark.waitForLogLine(std::string("run succeeded: ") + keyword));
        ASSERT_TRUE(m_wordlark.waitForPanelHidden());
    }
    // The log line alone does not show that the text arrived, so both pastes are awaited here
    // before the program stops.
    ASSERT_TRUE(spinUntil([&] { return target.text() == "Thanks!Hello"; })) << target.text();
    m_wordlark.stop();

    ASSERT_TRUE(m_wordlark.start());
    openPanel();
    // The newest entry comes first: one Up gives greeting, the second thanks, so both entries and
    // their order must outlive the restart.
    pressKeys("Up");
    pressKeys("Up");
    pressKeys("Return");

    ASSERT_TRUE(spinUntil([&] { return target.text() == "Thanks!HelloThanks!"; })) << target.text();
    EXPECT_TRUE(inOrder(m_wordlark.logLines(), {"recall: greeting", "recall: thanks",
                                                "run command: thanks", "run succeeded: thanks"}))
        << joined(m_wordlark.logLines());
}

TEST_F(PanelListsTest, ASubFolderKeywordIsCompletedASegmentAtATimeAndPasted)
{
    const std::string prompt = "Review the login code.\nList every risk.\n";
    m_wordlark.writePrompt("review/security.md", prompt);
    m_wordlark.writePrompt("review/style.txt", "Style");
    m_wordlark.writePrompt("report.md", "Report");
    TargetWindowProcess target("FolderTarget");
    ASSERT_TRUE(m_wordlark.start());

    openPanel();
    typeText("rev");
    pressKeys("Tab");
    // One candidate although the folder holds two files: the folder counts once, and report does
    // not begin with rev. The letters typed next join the completed input, giving review/se.
    ASSERT_TRUE(m_wordlark.waitForLogLine("complete: input=rev completed=review/ candidates=1"));
    typeText("se");
    pressKeys("Tab");
    ASSERT_TRUE(m_wordlark.waitForLogLine(
        "complete: input=review/se completed=review/security candidates=1"))
        << joined(m_wordlark.logLines());
    pressKeys("Return");

    ASSERT_TRUE(spinUntil([&] { return target.text() == prompt; })) << target.text();
    EXPECT_TRUE(m_wordlark.waitForLogLine("run succeeded: review/security"));
}

} // namespace
} // namespace wordlark::test
