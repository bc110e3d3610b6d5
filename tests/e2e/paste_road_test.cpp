// The road of one paste, driven from outside as a user would drive it: the
// built wordlark, a real window in front, the hot key and the typing sent
// with xdotool.

#include "desktop_tools.h"
#include "event_loop.h"
#include "log_lines.h"
#include "notification_server.h"
#include "private_session_bus.h"
#include "target_window_process.h"
#include "tk_target_window.h"
#include "wordlark_program.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wordlark::test {
namespace {

// Follows a prompt from its file through the panel into another window, and checks the ways this
// can end without a paste. Each test writes its prompts, opens a target window and then starts the
// program; enter() opens the panel, types a keyword and presses the closing keys, but does not
// wait for their effect. The tests therefore wait themselves, on the target's text, on log lines
// or on the panel hiding.
class PasteRoadTest : public testing::Test {
protected:
    // Presses the hot key and waits until the panel is up and holds the focus.
    void openPanel()
    {
        const std::size_t shown = m_wordlark.logCount("show command panel");
        pressKeys("super+alt+p");
        ASSERT_TRUE(m_wordlark.waitForLogLine("show command panel", shown + 1));
        // The log line is not enough: keys sent before the panel holds the focus would go to the
        // window in front.
        ASSERT_TRUE(m_wordlark.waitForPanelShown()) << joined(m_wordlark.logLines());
    }

    // Opens the panel, types the keyword and presses the keys after it.
    void enter(const std::string& keyword, const std::vector<std::string>& keys)
    {
        openPanel();
        // An empty keyword types nothing, which lets a test press Return on an empty field.
        if (!keyword.empty())
            typeText(keyword);
        for (const auto& key : keys)
            pressKeys(key);
    }

    WordlarkProgram m_wordlark;
};

TEST_F(PasteRoadTest, HotKeyTypeTabReturnPastesThePromptIntoTheWindowInFront)
{
    const std::string prompt = "Hello there,\nplease review this.\n";
    m_wordlark.writePrompt("greeting.md", prompt);
    TargetWindowProcess target("RoadTarget");
    ASSERT_TRUE(m_wordlark.start());

    enter("gre", {"Tab", "Return"});

    ASSERT_TRUE(spinUntil([&] { return target.text() == prompt; })) << target.text();
    // This is the last line of the sequence checked below, so it must be in the log before the
    // snapshot of the lines is taken.
    EXPECT_TRUE(m_wordlark.waitForLogLine("input source restored"));
    EXPECT_TRUE(m_wordlark.waitForPanelHidden());
    const Lines lines = m_wordlark.logLines();
    EXPECT_TRUE(inOrder(lines, {"app launched", "register shortcut: Super + Alt + P",
                                "show command panel", "input source switched to roman",
                                "complete: input=gre completed=greeting candidates=1",
                                "run command: greeting", "run succeeded: greeting",
                                "input source restored"}))
        << joined(lines);
    // The panel is shown again and again, never rebuilt.
    const xcb_window_t panel = m_wordlark.panelWindow();
    openPanel();
    EXPECT_EQ(m_wordlark.panelWindow(), panel);
}

TEST_F(PasteRoadTest, EscapeAndExitCloseThePanelWithoutPasting)
{
    m_wordlark.writePrompt("greeting.md", "Hello");
    TargetWindowProcess target("QuietTarget");
    ASSERT_TRUE(m_wordlark.start());

    enter("gre", {"Escape"});
    EXPECT_TRUE(m_wordlark.waitForPanelHidden());
    // The count grows by one with each close, so the second wait further down asks for 2 and
    // cannot be met by this line.
    EXPECT_TRUE(m_wordlark.waitForLogLine("input source restored", 1));

    enter("exit", {"Return"});
    EXPECT_TRUE(m_wordlark.waitForLogLine("command exit"));
    EXPECT_TRUE(m_wordlark.waitForPanelHidden());
    EXPECT_TRUE(m_wordlark.waitForLogLine("input source restored", 2));

    // The focus went back to the target; a key typed now lands there alone.
    typeText("z");
    // An empty target alone would not rule out a paste still under way; with z as the whole text,
    // nothing came before it.
    ASSERT_TRUE(spinUntil([&] { return !target.text().empty(); }));
    EXPECT_EQ(target.text(), "z");
    const Lines lines = m_wordlark.logLines();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("run succeeded");
    })) << joined(lines);
}

TEST_F(PasteRoadTest, EveryFailedRunKeepsThePanelOpenAndPastesNothing)
{
    m_wordlark.writePrompt("greeting.md", "Hello");
    m_wordlark.writePrompt("broken.md", "\xff\xfe not text");
    TargetWindowProcess target("FailureTarget");
    ASSERT_TRUE(m_wordlark.start());

    struct Case {
        std::string keyword;
        std::string logLine;
    };
    // The rows are: nothing typed, a prompt that does not exist, a file name with its extension
    // where the keyword is greeting, a path with a .. segment, and a file whose first bytes, ff
    // fe, are not valid UTF-8.
    const Case cases[] = {
        {"", "run failed: empty keyword"},
        {"missing", "run failed: not found missing"},
        {"greeting.md", "run failed: not found greeting.md"},
        {"a/../b", "run failed: invalid keyword"},
        {"broken", "run failed: could not read broken"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE("keyword: " + row.keyword);
        enter(row.keyword, {"Return"});
        EXPECT_TRUE(m_wordlark.waitForLogLine(row.logLine)) << joined(m_wordlark.logLines());
        EXPECT_TRUE(m_wordlark.panelViewable());
        EXPECT_TRUE(m_wordlark.panelFocused());
        // The failed run left the panel open; it has to be hidden before the next row presses the
        // hot key.
        pressKeys("Escape");
        EXPECT_TRUE(m_wordlark.waitForPanelHidden());
    }
    EXPECT_EQ(target.text(), "");
}

TEST_F(PasteRoadTest, MarkdownWinsOverTextOfTheSameKeyword)
{
    m_wordlark.writePrompt("review.txt", "from the text file");
    m_wordlark.writePrompt("review.md", "from the markdown file");
    TargetWindowProcess target("PreferenceTarget");
    ASSERT_TRUE(m_wordlark.start());

    enter("review", {"Return"});

    ASSERT_TRUE(spinUntil([&] { return !target.text().empty(); }));
    EXPECT_EQ(target.text(), "from the markdown file");
}

TEST_F(PasteRoadTest, TabCyclesThroughTheCandidatesAndReturnPastesTheSelectedOne)
{
    // The input te matches three of the four prompts. The first Tab gives team-, the second
    // team-a, the third team-b, so Return runs the middle candidate, which is also the only .txt
    // file.
    m_wordlark.writePrompt("team-a.md", "text of a");
    m_wordlark.writePrompt("team-b.txt", "text of b");
    m_wordlark.writePrompt("team-c.md", "text of c");
    m_wordlark.writePrompt("other.md", "other");
    TargetWindowProcess target("CycleTarget");
    ASSERT_TRUE(m_wordlark.start());

    // The first Tab completes the common part, the next ones step through.
    enter("te", {"Tab", "Tab", "Tab", "Return"});

    ASSERT_TRUE(spinUntil([&] { return !target.text().empty(); }));
    EXPECT_EQ(target.text(), "text of b");
    EXPECT_TRUE(inOrder(m_wordlark.logLines(),
                        {"complete: input=te completed=team- candidates=3",
                         "complete cycle: selected=team-a", "complete cycle: selected=team-b",
                         "run command: team-b", "run succeeded: team-b"}))
        << joined(m_wordlark.logLines());
}

TEST_F(PasteRoadTest, LineBreaksAndNonAsciiTextArriveByteForByte)
{
    // Covers UTF-8 characters of two, three and four bytes, a tab, an empty line and an end
    // without a line break; the comparison fails if a single byte is added, lost or changed.
    const std::string prompt = "Grüße aus Köln,\n"
                               "привет, 你好 — «quotes» 👋🏽\n"
                               "\tindented line\n"
                               "\n"
                               "last line without break";
    m_wordlark.writePrompt("unicode.md", prompt);
    TargetWindowProcess target("UnicodeTarget");
    ASSERT_TRUE(m_wordlark.start());

    enter("unicode", {"Return"});

    ASSERT_TRUE(spinUntil([&] { return target.text() == prompt; })) << target.text();
}

// The target went away while the panel was open (hidden to the tray, say):
// after the bound nothing is typed, however late the window comes back, and
// the user is told the text is on the clipboard.
TEST_F(PasteRoadTest, APasteWhoseWindowDoesNotComeBackIsDroppedAndTold)
{
    PrivateSessionBus bus;
    NotificationServer notifications;
    m_wordlark.writePrompt("greeting.md", "Hello");
    TargetWindowProcess target("GoneTarget");
    ASSERT_TRUE(m_wordlark.start());

    openPanel();
    typeText("greeting");
    // Unmapped only now: the window was in front when the panel opened, so it is the target, and
    // it is gone when Return asks for the paste.
    runTool({"xdotool", "windowunmap", std::to_string(target.windowId())});
    pressKeys("Return");

    EXPECT_TRUE(m_wordlark.waitForLogLine("paste dropped: target did not come back"))
        << joined(m_wordlark.logLines());
    // This has to be an ASSERT, as front() on an empty list would be undefined.
    ASSERT_TRUE(notifications.waitForNotifications());
    EXPECT_NE(notifications.received().front().body.find("clipboard"), std::string::npos);
    // The run still counts as succeeded, so this log line does not prove that a text reached its
    // window.
    EXPECT_TRUE(m_wordlark.waitForLogLine("run succeeded: greeting"));

    runTool({"xdotool", "windowmap", "--sync", std::to_string(target.windowId())});
    // Waiting until the window is active makes z land there; a paste sent late would show up
    // beside it.
    runTool({"xdotool", "windowactivate", "--sync", std::to_string(target.windowId())});
    typeText("z");
    ASSERT_TRUE(spinUntil([&] { return !target.text().empty(); }));
    EXPECT_EQ(target.text(), "z") << "only the key typed after it came back";
    const Lines lines = m_wordlark.logLines();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("paste keys sent");
    })) << joined(lines);
}

TEST_F(PasteRoadTest, PastesIntoATkWindow)
{
    const std::string prompt = "Tk gets this: Grüße 👋\nsecond line";
    m_wordlark.writePrompt("tk.md", prompt);
    TkTargetWindow target;
    ASSERT_TRUE(m_wordlark.start());

    // The keyword is typed in full, so Return runs it without a Tab.
    enter("tk", {"Return"});

    ASSERT_TRUE(spinUntil([&] { return target.text() == prompt; })) << target.text();
    EXPECT_TRUE(m_wordlark.waitForPanelHidden());
}

} // namespace
} // namespace wordlark::test
