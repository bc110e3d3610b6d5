// Prompts with fields to fill in, and the commands that paste and save
// prompts without the panel, driven from outside as a user would: the built
// wordlark, a real window in front, keys typed with xdotool, the clipboard
// held by this test process.

#include "desktop_tools.h"
#include "event_loop.h"
#include "log_lines.h"
#include "target_window_process.h"
#include "wordlark_program.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wordlark::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own program object, but the clipboard belongs to the whole desktop, so it is
// emptied both before and after a test to keep one test's text out of the next.
class FillInTest : public testing::Test {
protected:
    void SetUp() override { QGuiApplication::clipboard()->clear(); }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    // Presses the hot key and waits until the panel is up and holds the focus.
    void openPanel()
    {
        // Counted before the key press, so that a line left by an earlier panel cannot satisfy the
        // wait: on a second opening the count is 1 and the wait asks for 2.
        const std::size_t shown = m_wordlark.logCount("show command panel");
        pressKeys("super+alt+p");
        ASSERT_TRUE(m_wordlark.waitForLogLine("show command panel", shown + 1));
        ASSERT_TRUE(m_wordlark.waitForPanelShown()) << joined(m_wordlark.logLines());
    }

    // What another program put on the clipboard; this process serves it
    // while the test's event loop runs.
    static void copy(const std::string& text)
    {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    }

    // Looks at the log once, without waiting. A false result only says that no such line is there
    // yet, so callers first wait for something that comes later than the line would.
    bool logHolds(std::string_view start)
    {
        const Lines lines = m_wordlark.logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [start](const std::string& line) { return line.starts_with(start); });
    }

    WordlarkProgram m_wordlark;
};

TEST_F(FillInTest, AFieldAndTheClipboardArePastedIntoARealTextField)
{
    // Three kinds of braces in one prompt: name is asked for once although it appears twice, with
    // and without inner spaces; clipboard is filled without asking; and the backslash keeps its
    // braces as text while disappearing itself. That is why the log line below says fields=1.
    m_wordlark.writePrompt("mail.md", "Dear {{name}},\nplease read: {{clipboard}}\n"
                                      "Thanks, {{ name }} \\{{not a field}}\n");
    TargetWindowProcess target("FieldsTarget");
    ASSERT_TRUE(m_wordlark.start());
    copy("the copied text");

    openPanel();
    typeText("mail");
    pressKeys("Return");
    // The fields must be up before typing goes on, or Ada could end up in the keyword field.
    ASSERT_TRUE(m_wordlark.waitForLogLine("fill in: mail fields=1"))
        << joined(m_wordlark.logLines());
    EXPECT_TRUE(m_wordlark.panelViewable());
    EXPECT_TRUE(m_wordlark.panelFocused()) << "the panel keeps the keyboard";
    typeText("Ada");
    pressKeys("Return");

    const std::string expected = "Dear Ada,\nplease read: the copied text\n"
                                 "Thanks, Ada {{not a field}}\n";
    ASSERT_TRUE(spinUntil([&] { return target.text() == expected; })) << target.text();
    EXPECT_TRUE(m_wordlark.waitForPanelHidden());
    EXPECT_TRUE(inOrder(m_wordlark.logLines(), {"run command: mail", "fill in: mail fields=1",
                                                "run succeeded: mail", "input source restored"}))
        << joined(m_wordlark.logLines());
}

TEST_F(FillInTest, TabAndShiftTabMoveBetweenTheFieldsInTheirOrder)
{
    // Fields are asked for in the order they first appear, whatever their names say, and a
    // repeated one is asked for once. So "one" goes into second and "two" into first; "uno" then
    // replaces "one" and shows up in both places where second stands.
    m_wordlark.writePrompt("pair.md", "{{second}} then {{first}}; {{second}}.");
    TargetWindowProcess target("TabTarget");
    ASSERT_TRUE(m_wordlark.start());

    openPanel();
    typeText("pair");
    pressKeys("Return");
    ASSERT_TRUE(m_wordlark.waitForLogLine("fill in: pair fields=2"));
    typeText("one");
    pressKeys("Tab");
    typeText("two");
    // Back to the first, whose text a Tab into it selects: typing replaces it.
    pressKeys("shift+Tab");
    typeText("uno");
    pressKeys("Tab");
    // Tab selected "two", so End is needed to drop the selection; without it the "!" would replace
    // the word instead of making "two!".
    pressKeys("End");
    typeText("!");
    pressKeys("Return");

    // Waits for any text at all and compares afterwards, so a wrongly filled prompt shows up as a
    // difference and not as a timeout.
    ASSERT_TRUE(spinUntil([&] { return !target.text().empty(); }));
    EXPECT_EQ(target.text(), "uno then two!; uno.");
}

TEST_F(FillInTest, EscapeInTheFieldsClosesThePanelAndPastesNothing)
{
    m_wordlark.writePrompt("mail.md", "Dear {{name}}");
    TargetWindowProcess target("EscapeTarget");
    ASSERT_TRUE(m_wordlark.start());

    openPanel();
    typeText("mail");
    pressKeys("Return");
    ASSERT_TRUE(m_wordlark.waitForLogLine("fill in: mail fields=1"));
    typeText("Ada");
    pressKeys("Escape");

    EXPECT_TRUE(m_wordlark.waitForPanelHidden());
    EXPECT_TRUE(m_wordlark.waitForLogLine("input source restored"));
    // The keyboard went back to the target; a key typed now lands there alone.
    typeText("z");
    ASSERT_TRUE(spinUntil([&] { return !target.text().empty(); }));
    // An exact match: had the prompt been pasted too, its text would stand beside the z.
    EXPECT_EQ(target.text(), "z");
    EXPECT_FALSE(logHolds("run succeeded")) << joined(m_wordlark.logLines());
    EXPECT_FALSE(logHolds("paste keys sent")) << joined(m_wordlark.logLines());

    // The next panel starts afresh with the keyword field.
    openPanel();
    typeText("mail");
    pressKeys("Return");
    // The first panel already logged this line once, so only a second occurrence proves that the
    // new panel took the keyword and reached the fields.
    EXPECT_TRUE(m_wordlark.waitForLogLine("fill in: mail fields=1", 2));
    pressKeys("Escape");
    EXPECT_TRUE(m_wordlark.waitForPanelHidden());
}

TEST_F(FillInTest, WithFieldsOffThePromptIsPastedAsWritten)
{
    // Both kinds of braces are here, since the setting has to switch off the clipboard's text as
    // well as the fields that are asked for.
    const std::string prompt = "Dear {{name}}, {{clipboard}}";
    m_wordlark.writePrompt("mail.md", prompt);
    m_wordlark.writeSettings({"fillInFields=false"});
    TargetWindowProcess target("AsWrittenTarget");
    ASSERT_TRUE(m_wordlark.start());

    openPanel();
    typeText("mail");
    pressKeys("Return");

    ASSERT_TRUE(spinUntil([&] { return target.text() == prompt; })) << target.text();
}

// --- wordlark --paste -------------------------------------------------------

TEST_F(FillInTest, PasteCommandPastesIntoTheWindowInFrontWithoutThePanel)
{
    // The clipboard's text needs no answer from the user, so this prompt can be pasted without the
    // panel; a named field would open it.
    const std::string prompt = "From the command line: Grüße\n{{clipboard}}\n";
    m_wordlark.writePrompt("review/cli.md", prompt);
    TargetWindowProcess target("CommandTarget");
    ASSERT_TRUE(m_wordlark.start());
    copy("copied");

    const CommandResult result = m_wordlark.runForErrors({"--paste", "review/cli"});

    EXPECT_EQ(result.exitCode, 0);
    // The keyword carries the folder, review/cli, while the answer names just the file.
    EXPECT_EQ(result.output, "wordlark: Pasted: cli.md\n");
    // Answered once the keys are sent: the text is there, or arrives now.
    ASSERT_TRUE(spinUntil([&] {
        return target.text() == "From the command line: Grüße\ncopied\n";
    })) << target.text();
    // The cast gives both sides the same type, as XCB_WINDOW_NONE is an enum constant and window
    // ids are plain integers.
    EXPECT_EQ(m_wordlark.panelWindow(), static_cast<xcb_window_t>(XCB_WINDOW_NONE))
        << "no panel was made";
    EXPECT_TRUE(
        inOrder(m_wordlark.logLines(), {"paste command: review/cli", "run succeeded: review/cli",
                                        "paste keys sent: Ctrl+V to CommandTarget"}))
        << joined(m_wordlark.logLines());
}

TEST_F(FillInTest, PasteCommandThatCannotPasteSaysWhyAndFails)
{
    m_wordlark.writePrompt("greeting.md", "Hello");
    // The bytes ff and fe never occur in UTF-8, so this prompt exists but cannot be read as text,
    // which must be told apart from one that is absent.
    m_wordlark.writePrompt("broken.md", "\xff\xfe not text");
    TargetWindowProcess target("RefusingTarget");

    // Nothing runs to paste with.
    CommandResult result = m_wordlark.runForErrors({"--paste", "greeting"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "wordlark: no running Wordlark; start it first\n");

    ASSERT_TRUE(m_wordlark.start());
    struct Case {
        std::string keyword;
        std::string message;
    };
    // "../greeting" is turned down for its form, before any search, so its message differs from
    // that of a well-formed keyword with no prompt behind it.
    const Case cases[] = {
        {"absent", "No prompt found: absent in " + m_wordlark.promptFolder().string()},
        {"../greeting", "Invalid keyword."},
        {"broken", "Could not read prompt file for: broken"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.keyword);
        result = m_wordlark.runForErrors({"--paste", row.keyword});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.output, "wordlark: " + row.message + "\n");
    }
    result = m_wordlark.runForErrors({"--paste"});
    // Status 2 marks a command line that is incomplete; status 1, above, a proper request that
    // could not be carried out.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output, "wordlark: '--paste' needs a keyword (see wordlark --help)\n");

    // Each was refused before anything went to the clipboard or the keys.
    EXPECT_EQ(target.text(), "");
    EXPECT_FALSE(logHolds("paste keys sent")) << joined(m_wordlark.logLines());
}

TEST_F(FillInTest, PasteCommandOfAPromptWithFieldsOpensThePanelWithThem)
{
    m_wordlark.writePrompt("mail.md", "Dear {{name}}");
    TargetWindowProcess target("CommandFieldsTarget");
    ASSERT_TRUE(m_wordlark.start());

    const CommandResult result = m_wordlark.runForErrors({"--paste", "mail"});

    // Success here means that the panel took over, not that anything was pasted: the command has
    // already returned while the field is still empty.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "wordlark: The panel asks for the fields of mail: fill them in, then "
                             "press Return to paste.\n");
    // No hot key is pressed in this test, so the panel can only have come from the command. Typing
    // has to wait until it is up.
    ASSERT_TRUE(m_wordlark.waitForPanelShown());
    typeText("Ada");
    pressKeys("Return");
    ASSERT_TRUE(spinUntil([&] { return target.text() == "Dear Ada"; })) << target.text();
}

// --- wordlark --new ---------------------------------------------------------

TEST_F(FillInTest, NewSavesTheClipboardAndRefusesToOverwriteAnInvalidKeywordOrNoText)
{
    ASSERT_TRUE(m_wordlark.start());
    const fs::path folder = m_wordlark.promptFolder();
    // The braces, the umlaut and the final newline must all reach the file unchanged: saving fills
    // in no fields.
    const std::string text = "Saved from the clipboard: Grüße\n{{name}}\n";
    copy(text);

    // The test makes no team folder itself; saving has to provide it.
    CommandResult result = m_wordlark.runForErrors({"--new", "team/fresh"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "wordlark: Saved: " + (folder / "team/fresh.md").string() + "\n");
    EXPECT_EQ(readFile(folder / "team/fresh.md"), text);

    // Different from the saved text, so that an overwrite would show when the file is read again
    // below.
    copy("other text");
    result = m_wordlark.runForErrors({"--new", "team/fresh"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "wordlark: A prompt named team/fresh exists already: " +
                                 (folder / "team/fresh.md").string() + "\n");
    EXPECT_EQ(readFile(folder / "team/fresh.md"), text);

    // One keyword climbs out of the prompt folder, one has an empty part in the middle and one an
    // empty part at the end.
    for (const char* keyword : {"../outside", "a//b", "team/"}) {
        SCOPED_TRACE(keyword);
        result = m_wordlark.runForErrors({"--new", keyword});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.output, "wordlark: Invalid keyword.\n");
    }
    // This is where "../outside" would have landed, one level above the prompt folder.
    EXPECT_FALSE(fs::exists(folder.parent_path() / "outside.md"));

    // The keyword that follows is valid and unused, which leaves the missing text as the one
    // reason to refuse.
    QGuiApplication::clipboard()->clear();
    result = m_wordlark.runForErrors({"--new", "empty"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "wordlark: The clipboard holds no text.\n");
    // A refusal must not leave an empty prompt file behind.
    EXPECT_FALSE(fs::exists(folder / "empty.md"));

    // What was saved pastes as any prompt does.
    EXPECT_TRUE(inOrder(m_wordlark.logLines(),
                        {"new prompt: team/fresh", "new prompt saved: team/fresh",
                         "new prompt refused: exists team/fresh",
                         "new prompt refused: invalid keyword", "new prompt refused: no text"}))
        << joined(m_wordlark.logLines());
}

} // namespace
} // namespace wordlark::test
