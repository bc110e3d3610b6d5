/*
 * Drives the command panel's model on fake ports and a temporary prompt folder, from the typed
 * text to the paste, and checks its message, log, clipboard and target. The shared fixture builds
 * the fakes, a folder and a model with a target, and its helpers type, run or press Tab and hand
 * back only the log lines of that step. Typing goes through edit(), after which the fake queue has
 * to be turned until a search has finished. Tables cover failed runs, searches and the welcome
 * text, while single tests follow longer paths such as completion cycles, filling in fields and
 * recalling keywords. A run that succeeds asks for the target's activation, and the keystroke
 * comes only when that activation is reported.
 */
#include "command_panel_model.h"
#include "fake_platform.h"
#include "preference_keys.h"

#include <gtest/gtest.h>
#include <regex>

namespace wordlark {
namespace {

using test::FakePlatform;
using test::TemporaryFolder;
using Lines = std::vector<std::string>;

// The target that each test starts with; tests for a lacking target clear it or mark its window as
// closed.
const TargetApplication editor{.windowId = 0x400001, .processId = 4242, .windowClass = "Editor"};
// Both texts are shared by the table of failed runs and by single tests, and are compared word for
// word with the model's message.
const std::string accessibilityMessage =
    "Accessibility permission is required to paste automatically.";
const std::string targetMessage =
    "Could not find target application. Open Wordlark from the app you want to paste into.";

class CommandPanelModelTest : public ::testing::Test {
protected:
    // Gives each test a model that could paste at once: an existing folder, a target and a counter
    // for the finished call. Tests take away what they want to see fail.
    CommandPanelModelTest()
    {
        platform.enableLogging();
        platform.preferences.setString(PreferenceKeys::promptFolderPath, folder().string());
        model.setOnFinished([this] { ++finished; });
        model.setTargetApplication(editor);
    }

    const std::filesystem::path& folder() const { return prompts.path(); }

    void write(const std::string& name, const std::string& text) { prompts.write(name, text); }

    // Runs the keyword and returns the log lines the run wrote.
    Lines runKeyword(const std::string& keyword)
    {
        // Typing comes before the log is counted, so lines written by the edit or a search are
        // left out and only those of run() are returned.
        type(keyword);
        const auto before = platform.logLines().size();
        model.run();
        const auto lines = platform.logLines();
        return Lines(lines.begin() + static_cast<long>(before), lines.end());
    }

    // Types into the field as the user does, and lets a search finish.
    void type(const std::string& text)
    {
        // Uses edit(), as the field does, and not setKeyword(), which the completion tests use to
        // place a text without a search.
        model.edit(text);
        settle();
    }
    void settle()
    {
        // Loops because a task may queue another one: a search over more files than filesPerTurn
        // needs more than one turn.
        while (!platform.mainQueue.tasks.empty())
            platform.mainQueue.runPending();
    }
    std::vector<std::string> listedKeywords() const
    {
        // Takes just the keywords from the results, in list order, for tests that do not care
        // about the line shown beside each.
        std::vector<std::string> keywords;
        for (const auto& item : model.listItems())
            keywords.push_back(item.keyword);
        return keywords;
    }

    Lines tab()
    {
        // Counts the log lines before the key and returns those after it, as runKeyword() does for
        // a run.
        const auto before = platform.logLines().size();
        model.complete();
        const auto lines = platform.logLines();
        return Lines(lines.begin() + static_cast<long>(before), lines.end());
    }

    // The order matters: the fakes are built before the model that works on them and destroyed
    // after it.
    FakePlatform platform;
    TemporaryFolder prompts;
    CommandPanelModel model;
    int finished = 0;
};

// One failing run: the files to write, the state of trust and target, and the message and log
// lines it must leave.
struct FailedRun {
    const char* name;
    std::string keyword;
    std::vector<std::pair<std::string, std::string>> files;
    bool trusted;
    bool hasTarget;
    std::string message; // "{folder}" stands for the prompt folder's path
    Lines log;
};

// Takes the whole fixture along, so the rows use the same folder, target and helpers as the single
// tests.
class FailedRunTest : public CommandPanelModelTest,
                      public ::testing::WithParamInterface<FailedRun> {};

// Every failure leaves the clipboard, the target and the panel alone and
// reports exactly one message and one log line after "run command: ".
TEST_P(FailedRunTest, ReportsAndTouchesNothing)
{
    const FailedRun& row = GetParam();
    for (const auto& [name, text] : row.files)
        write(name, text);
    platform.accessibility.trusted = row.trusted;
    // The fixture has already set a target, so a row without one has to take it away again.
    if (!row.hasTarget)
        model.setTargetApplication(std::nullopt);

    const Lines log = runKeyword(row.keyword);

    // The folder is made anew for each test, so a row can't know its path. The 8 characters of
    // "{folder}" are replaced by it here; a message without them is compared as it stands.
    std::string expected = row.message;
    if (const auto at = expected.find("{folder}"); at != std::string::npos)
        expected.replace(at, 8, folder().string());
    EXPECT_EQ(model.message(), expected);
    EXPECT_EQ(log, row.log);
    EXPECT_EQ(platform.clipboard.writes, 0);
    EXPECT_TRUE(platform.workspace.activationRequests.empty());
    EXPECT_EQ(platform.keystroke.pastes, 0);
    EXPECT_EQ(finished, 0);
    // The field keeps the text as typed, blanks included, though the message and the log use the
    // trimmed keyword: "  missing \n" is reported as "missing".
    EXPECT_EQ(model.keyword(), row.keyword);
}

const std::pair<std::string, std::string> greeting{"greeting.md", "Hello\n"};
// The bytes e9 and e8 are letters in Latin-1 but do not form valid UTF-8 with what follows them,
// so the file exists and still can't be read as text.
const std::pair<std::string, std::string> latin1{"latin.md", "caf\xe9 cr\xe8me\n"};

INSTANTIATE_TEST_SUITE_P(
    Rows, FailedRunTest,
    ::testing::Values(
        FailedRun{"blanksOnly",
                  " \t\n ",
                  {},
                  true,
                  true,
                  "Enter a keyword.",
                  {"run command: ", "run failed: empty keyword"}},
        FailedRun{"missingSubFolder",
                  "notes/today",
                  {},
                  true,
                  true,
                  "No prompt found: notes/today in {folder}",
                  {"run command: notes/today", "run failed: not found notes/today"}},
        FailedRun{"dotDotSegment",
                  "notes/../greeting",
                  {greeting, {"notes/x.md", "x"}},
                  true,
                  true,
                  "Invalid keyword.",
                  {"run command: notes/../greeting", "run failed: invalid keyword"}},
        FailedRun{"emptySegment",
                  "notes//x",
                  {{"notes/x.md", "x"}},
                  true,
                  true,
                  "Invalid keyword.",
                  {"run command: notes//x", "run failed: invalid keyword"}},
        FailedRun{"trailingSlash",
                  "notes/",
                  {{"notes/x.md", "x"}},
                  true,
                  true,
                  "Invalid keyword.",
                  {"run command: notes/", "run failed: invalid keyword"}},
        // A search that finds nothing has nothing to paste.
        FailedRun{"searchWithoutResult",
                  "/absent words",
                  {greeting},
                  true,
                  true,
                  "No prompt to paste.",
                  {"run failed: no search result"}},
        FailedRun{"dotDot",
                  "..",
                  {},
                  true,
                  true,
                  "Invalid keyword.",
                  {"run command: ..", "run failed: invalid keyword"}},
        FailedRun{"notFoundTrimmed",
                  "  missing \n",
                  {greeting},
                  true,
                  true,
                  "No prompt found: missing in {folder}",
                  {"run command: missing", "run failed: not found missing"}},
        FailedRun{"capitalisedExit",
                  "Exit",
                  {},
                  true,
                  true,
                  "No prompt found: Exit in {folder}",
                  {"run command: Exit", "run failed: not found Exit"}},
        FailedRun{"exitWithMore",
                  "exit now",
                  {},
                  true,
                  true,
                  "No prompt found: exit now in {folder}",
                  {"run command: exit now", "run failed: not found exit now"}},
        FailedRun{"notUtf8",
                  "latin",
                  {latin1},
                  true,
                  true,
                  "Could not read prompt file for: latin",
                  {"run command: latin", "run failed: could not read latin"}},
        // Refused before it is read whole; the log says how large it was.
        FailedRun{"aboveTheSizeLimit",
                  "big",
                  {{"big.md", std::string(PromptReader::sizeLimit + 1, 'a')}},
                  true,
                  true,
                  "Could not read prompt file for: big",
                  {"run command: big", "run failed: could not read big",
                   "prompt file too large: 4194305 bytes, the limit is 4194304"}},
        FailedRun{"folderNamedLikePrompt",
                  "notes",
                  {{"notes.md/inner.txt", "x"}},
                  true,
                  true,
                  "Could not read prompt file for: notes",
                  {"run command: notes", "run failed: could not read notes"}},
        FailedRun{"untrusted",
                  "greeting",
                  {greeting},
                  false,
                  true,
                  accessibilityMessage,
                  {"run command: greeting", "run failed: accessibility not allowed"}},
        FailedRun{"noTarget",
                  "greeting",
                  {greeting},
                  true,
                  false,
                  targetMessage,
                  {"run command: greeting", "run failed: target application missing"}},
        // The order of the checks: keyword, then reading, then trust, then target.
        FailedRun{"keywordBeforeEverything",
                  "../latin",
                  {latin1},
                  false,
                  false,
                  "Invalid keyword.",
                  {"run command: ../latin", "run failed: invalid keyword"}},
        FailedRun{"readBeforeTrust",
                  "latin",
                  {latin1},
                  false,
                  false,
                  "Could not read prompt file for: latin",
                  {"run command: latin", "run failed: could not read latin"}},
        FailedRun{"trustBeforeTarget",
                  "greeting",
                  {greeting},
                  false,
                  false,
                  accessibilityMessage,
                  {"run command: greeting", "run failed: accessibility not allowed"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The fake records the argument of each request for trust. A single true means that the run asked
// once and let the system show its own prompt.
TEST_F(CommandPanelModelTest, RunAsksForTrustWithThePromptAllowed)
{
    write("greeting.md", "Hello");
    runKeyword("greeting");
    EXPECT_EQ(platform.accessibility.prompts, std::vector<bool>{true});
}

// The text has an empty line, letters outside ASCII and a final newline, and all of it must reach
// the clipboard unchanged. The blanks around the keyword are dropped, and the earlier message
// gives way to the file's name with its extension.
TEST_F(CommandPanelModelTest, SuccessCopiesTheTextExactlyAndHandsTheTargetToThePaste)
{
    write("greeting.txt", "Dear team,\n\nthanks — ünïcödé ✓\n");
    model.setMessage("earlier");

    const Lines log = runKeyword(" greeting\n");

    EXPECT_EQ(platform.clipboard.text, "Dear team,\n\nthanks — ünïcödé ✓\n");
    EXPECT_EQ(model.message(), "Pasted: greeting.txt");
    EXPECT_EQ(log, (Lines{"run command: greeting", "run succeeded: greeting"}));
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(platform.workspace.activationRequests.size(), 1u);
    EXPECT_EQ(platform.workspace.activationRequests.front(), editor);

    // The keystroke follows the target's activation.
    EXPECT_EQ(platform.keystroke.pastes, 0);
    // Stands for the window manager reporting the target in front. Until then the run has finished
    // and the panel's callback has been called, but no key has been sent.
    platform.workspace.reportActivation(editor);
    EXPECT_EQ(platform.keystroke.pastes, 1);
}

// The model still holds the target here; only its window is gone. The run therefore has to ask
// whether the window exists, and must do so before it writes to the clipboard.
TEST_F(CommandPanelModelTest, ATargetClosedWhileThePanelWasOpenIsMissingAndNothingIsPasted)
{
    write("greeting.md", "Hello");
    platform.workspace.closedWindow = editor.windowId;

    const Lines log = runKeyword("greeting");

    EXPECT_EQ(model.message(), targetMessage);
    EXPECT_EQ(log, (Lines{"run command: greeting", "run failed: target application missing"}));
    // The text is an optional, so this tells a clipboard that was not written from one that holds
    // an empty text.
    EXPECT_FALSE(platform.clipboard.text);
    EXPECT_TRUE(platform.workspace.activationRequests.empty());
    EXPECT_EQ(finished, 0);
}

// Both files answer to the keyword "greeting". One must win the same way each time, and the
// message names the file that did.
TEST_F(CommandPanelModelTest, MarkdownWinsOverText)
{
    write("greeting.md", "from md");
    write("greeting.txt", "from txt");
    runKeyword("greeting");
    EXPECT_EQ(platform.clipboard.text, "from md");
    EXPECT_EQ(model.message(), "Pasted: greeting.md");
}

// The callback is optional: a run with none set must not call through the empty function, and
// still copies and reports the paste.
TEST_F(CommandPanelModelTest, SuccessWithoutOnFinishedStillPastes)
{
    write("greeting.md", "Hello");
    model.setOnFinished(nullptr);
    runKeyword("greeting");
    EXPECT_EQ(platform.clipboard.text, "Hello");
    EXPECT_EQ(model.message(), "Pasted: greeting.md");
}

TEST_F(CommandPanelModelTest, ExitFinishesWithoutPastingOrChangingTheMessage)
{
    // A prompt of that name exists, so the test shows that the word "exit" is taken as a command
    // before files are looked up.
    write("exit.md", "never pasted");
    model.setMessage("kept");

    const Lines log = runKeyword("  exit \n");

    EXPECT_EQ(log, (Lines{"run command: exit", "command exit"}));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(model.message(), "kept");
    EXPECT_EQ(platform.clipboard.writes, 0);
    // Leaving needs no permission, so the user must not be asked for one on the way out.
    EXPECT_TRUE(platform.accessibility.prompts.empty());
}

// An empty preference counts as no choice. The default lies under the fake platform's home, so the
// real home folder plays no part.
TEST_F(CommandPanelModelTest, NotFoundNamesTheDefaultFolderWhenNoneIsChosen)
{
    platform.preferences.setString(PreferenceKeys::promptFolderPath, "");
    runKeyword("greeting");
    EXPECT_EQ(model.message(), "No prompt found: greeting in " +
                                   (platform.home().path() / "Documents/prompts").string());
}

TEST_F(CommandPanelModelTest, NotFoundWritesTheFolderWithoutTrailingSeparator)
{
    // With the slash kept, the message would end in one separator more than the path it is
    // compared with.
    platform.preferences.setString(PreferenceKeys::promptFolderPath, folder().string() + "/");
    runKeyword("nothing");
    EXPECT_EQ(model.message(), "No prompt found: nothing in " + folder().string());
}

TEST_F(CommandPanelModelTest, EveryAssignmentAnnouncesBeforeStoring)
{
    std::vector<std::pair<std::string, std::string>> seen;
    // The observer records what the model holds at the moment of the announcement. The first call
    // sees two empty texts, as "a" is not stored yet. The second comes although "a" is set to "a"
    // again, and the third still sees an empty message.
    const auto observer =
        model.objectWillChange().add([&] { seen.emplace_back(model.keyword(), model.message()); });

    model.setKeyword("a");
    model.setKeyword("a");
    model.setMessage("m");
    EXPECT_EQ(seen,
              (std::vector<std::pair<std::string, std::string>>{{"", ""}, {"a", ""}, {"a", ""}}));
    EXPECT_EQ(model.keyword(), "a");
    EXPECT_EQ(model.message(), "m");
}

// Clearing texts that are already empty still announces, twice in all. The target is not part of
// what is reset, so a run after it can still paste.
TEST_F(CommandPanelModelTest, ResetAnnouncesTwiceEvenWhenEverythingIsEmpty)
{
    int announcements = 0;
    const auto observer = model.objectWillChange().add([&] { ++announcements; });
    model.reset();
    EXPECT_EQ(announcements, 2);
    EXPECT_EQ(model.keyword(), "");
    EXPECT_EQ(model.message(), "");
    EXPECT_EQ(model.targetApplication(), editor);
}

// The folder of the completion walk: report.md, reports.txt, summary.md.
class CompletionTest : public CommandPanelModelTest {
protected:
    // The names are chosen by their beginnings: "re" fits two of them, which share "report", "su"
    // fits one, and an empty keyword fits all three, which share nothing.
    CompletionTest()
    {
        write("report.md", "r");
        write("reports.txt", "rs");
        write("summary.md", "s");
    }

    // Types a keyword, presses Tab and returns (keyword, message).
    std::pair<std::string, std::string> typeAndTab(const std::string& keyword)
    {
        // Sets the text directly, so a Tab works on exactly this keyword, blanks included.
        model.setKeyword(keyword);
        return tabResult();
    }
    std::pair<std::string, std::string> tabResult()
    {
        // Kept in a member, so a test can check the log after it has compared the keyword and the
        // message.
        lastLog = tab();
        return {model.keyword(), model.message()};
    }

    using Shown = std::pair<std::string, std::string>;
    Lines lastLog;
};

// The first Tab extends "re" to "report", the longest beginning both names share, and lists them.
// From there each Tab picks the next one: 1/2 is "report", so the field looks unchanged, 2/2 is
// "reports", and the next starts again at 1/2.
TEST_F(CompletionTest, CyclesThroughTheCandidatesAndWraps)
{
    EXPECT_EQ(typeAndTab("re"), (Shown{"report", "2 commands: report  reports"}));
    EXPECT_EQ(lastLog, Lines{"complete: input=re completed=report candidates=2"});

    EXPECT_EQ(tabResult(), (Shown{"report", "1/2: report"}));
    EXPECT_EQ(lastLog, Lines{"complete cycle: selected=report"});
    EXPECT_EQ(tabResult(), (Shown{"reports", "2/2: reports"}));
    EXPECT_EQ(lastLog, Lines{"complete cycle: selected=reports"});
    EXPECT_EQ(tabResult(), (Shown{"report", "1/2: report"}));
}

// With one candidate there is nothing to cycle through. The second Tab logs input=summary, which
// shows that it completed from the new text and did not go on from the first.
TEST_F(CompletionTest, ASingleCandidateCompletesAnewOnEveryTab)
{
    EXPECT_EQ(typeAndTab("su"), (Shown{"summary", "1 command: summary"}));
    EXPECT_EQ(lastLog, Lines{"complete: input=su completed=summary candidates=1"});
    EXPECT_EQ(tabResult(), (Shown{"summary", "1 command: summary"}));
    EXPECT_EQ(lastLog, Lines{"complete: input=summary completed=summary candidates=1"});
}

// With no candidate the field is still rewritten to its trimmed text, so " zz \t" becomes "zz".
// The message names the folder that was looked in.
TEST_F(CompletionTest, NoCandidateKeepsTheTypedTextWithoutBlanks)
{
    EXPECT_EQ(typeAndTab(" zz \t"),
              (Shown{"zz", "No completion candidates in " + folder().string()}));
    EXPECT_EQ(lastLog, Lines{"complete: input=zz completed=zz candidates=0"});
}

// Three names without a common beginning leave the field empty, yet the Tab counts as a
// completion: the next one selects 1/3 and does not list them again.
TEST_F(CompletionTest, EmptyKeywordListsEverythingThenCycles)
{
    EXPECT_EQ(typeAndTab(""), (Shown{"", "3 commands: report  reports  summary"}));
    EXPECT_EQ(tabResult(), (Shown{"report", "1/3: report"}));
}

// The text is trimmed before it is compared with the last completion, so " report " still equals
// "report" and the cycle goes on at 1/2.
TEST_F(CompletionTest, BlanksAroundTheKeywordNeitherStayNorBreakTheCycle)
{
    EXPECT_EQ(typeAndTab("  re\n"), (Shown{"report", "2 commands: report  reports"}));
    EXPECT_EQ(typeAndTab(" report "), (Shown{"report", "1/2: report"}));
}

// What counts is the text at the moment of the Tab. "repor" differs from the last completion and
// starts anew.
TEST_F(CompletionTest, AnEditStartsANewCompletionAndRestoringTheTextContinues)
{
    typeAndTab("re");
    tabResult(); // 1/2: report
    EXPECT_EQ(typeAndTab("repor"), (Shown{"report", "2 commands: report  reports"}));
    EXPECT_EQ(lastLog, Lines{"complete: input=repor completed=report candidates=2"});

    tabResult(); // 1/2: report
    // Set without a Tab and then put back to "report". The cycle did not end in between, so the
    // next Tab goes on from 1/2 to 2/2.
    model.setKeyword("repo");
    EXPECT_EQ(typeAndTab("report"), (Shown{"reports", "2/2: reports"}));
}

// The run fails for lack of trust and so leaves the keyword in the field. The Tab after it must go
// on to 2/2, not start again.
TEST_F(CompletionTest, ARunChangesNoCompletionState)
{
    typeAndTab("re");
    tabResult(); // 1/2: report
    platform.accessibility.trusted = false;
    model.run();
    EXPECT_EQ(model.keyword(), "report");
    EXPECT_EQ(tabResult(), (Shown{"reports", "2/2: reports"}));
}

// The field is given the very text the cycle had reached. Without the reset this Tab would select
// 1/2; after it the candidates are listed as for a first Tab.
TEST_F(CompletionTest, ResetReturnsToIdle)
{
    typeAndTab("re");
    model.reset();
    EXPECT_EQ(typeAndTab("report"), (Shown{"report", "2 commands: report  reports"}));
}

// The message lists six names at most, but the count and the cycle cover all eight, so "mu" and
// "nu" can still be reached.
TEST_F(CommandPanelModelTest, EightCandidatesListSixAndCycleThroughAll)
{
    const Lines names = {"alpha", "beta", "delta", "gamma", "kappa", "lambda", "mu", "nu"};
    for (const auto& name : names)
        write(name + ".md", name);

    model.setKeyword("");
    tab();
    EXPECT_EQ(model.message(), "8 commands: alpha  beta  delta  gamma  kappa  lambda");
    // The Tab above only listed the names, as they share no beginning. The eight here select 1/8
    // to 8/8 and end on the last, "nu".
    for (int step = 0; step < 8; ++step)
        tab();
    EXPECT_EQ(model.keyword(), "nu");
    EXPECT_EQ(model.message(), "8/8: nu");
}

// --- search --------------------------------------------------------------

using Items = std::vector<CommandPanelModel::ListItem>;

// One search: what is typed, slash included, and the list and message it must lead to. Each item
// pairs a keyword with the line shown for it.
struct SearchCase {
    const char* name;
    std::string typed;
    Items items;
    std::string message;
};

class SearchTest : public CommandPanelModelTest, public ::testing::WithParamInterface<SearchCase> {
protected:
    // The words lie on different lines, in a sub-folder and in letters outside ASCII. "review" is
    // in the text of mail.md but only in the path of security.md, which tells a search of texts
    // from one of names.
    SearchTest()
    {
        write("mail.md", "Dear team,\nThanks for the REVIEW.\n");
        write("review/security.md", "Check the code\nfor security holes.\n");
        write("straße.txt", "Grüße aus der Straße\n");
    }
};

TEST_P(SearchTest, ListsTheMatchesAndSelectsTheFirst)
{
    const SearchCase& row = GetParam();
    type(row.typed);
    EXPECT_EQ(model.listItems(), row.items);
    EXPECT_EQ(model.message(), row.message);
    // The first result is selected at once, so Return can follow without an arrow key. With an
    // empty list the index is -1.
    EXPECT_EQ(model.selectedIndex(), row.items.empty() ? -1 : 0);
    EXPECT_EQ(model.keyword(), row.typed) << "the field keeps what was typed";
}

// A file must hold every word, in any case and on any line: "/review holes" finds nothing because
// each file holds only one of the two. The line shown is one that holds a searched word, so "/the"
// shows the second line of mail. The case folding turns ß into ss, so GRÜSSE matches Grüße and
// strasse matches Straße.
INSTANTIATE_TEST_SUITE_P(
    Rows, SearchTest,
    ::testing::Values(
        SearchCase{"oneWord", "/review", {{"mail", "Thanks for the REVIEW."}}, "1 prompt found"},
        SearchCase{"everyWordAnywhere",
                   "/ code  HOLES ",
                   {{"review/security", "Check the code"}},
                   "1 prompt found"},
        SearchCase{"unicodeCaseFolding",
                   "/GRÜSSE strasse",
                   {{"straße", "Grüße aus der Straße"}},
                   "1 prompt found"},
        SearchCase{"severalInKeywordOrder",
                   "/the",
                   {{"mail", "Thanks for the REVIEW."}, {"review/security", "Check the code"}},
                   "2 prompts found"},
        SearchCase{"noMatch", "/review holes", {}, "No prompt holds: review holes"},
        SearchCase{"noWordsYet", "/", {}, "Type words after / to search the prompts' text."}),
    [](const auto& info) { return std::string(info.param.name); });

// The selected result runs as if its keyword had been typed. The log names "beta" and not
// "/ALPHA", and the message and the copied text are those of a normal run.
TEST_F(CommandPanelModelTest, ReturnPastesTheSelectedResultByTheKeywordsRoad)
{
    write("alpha.md", "first alpha prompt\n");
    write("beta.md", "second alpha prompt\n");
    write("gamma.md", "third alpha prompt\n");
    type("/ALPHA");
    ASSERT_EQ(listedKeywords(), (std::vector<std::string>{"alpha", "beta", "gamma"}));

    // From index 0 the three steps lead to 1, 2 and again 2, as the list does not wrap. One step
    // up then selects 1, "beta".
    model.down();
    model.down();
    model.down(); // stays on the last
    model.up();
    EXPECT_EQ(model.selectedIndex(), 1);
    EXPECT_EQ(model.preview(), "second alpha prompt");

    const auto before = platform.logLines().size();
    model.run();
    const auto lines = platform.logLines();
    EXPECT_EQ(Lines(lines.begin() + static_cast<long>(before), lines.end()),
              (Lines{"run command: beta", "run succeeded: beta"}));
    EXPECT_EQ(platform.clipboard.text, "second alpha prompt\n");
    EXPECT_EQ(model.message(), "Pasted: beta.md");
    EXPECT_EQ(finished, 1);
    // The list outlives the run, with index 1 still selected. Three steps up lead to 0 and stay
    // there.
    model.up();
    model.up();
    model.up(); // stays on the first
    EXPECT_EQ(model.selectedIndex(), 0);
}

// Results must not stay behind once the field holds a keyword again, or Return could act on a list
// that no longer fits the text. The message and the preview go with them.
TEST_F(CommandPanelModelTest, EditingAwayFromASearchClearsTheList)
{
    write("alpha.md", "alpha\n");
    type("/alpha");
    ASSERT_EQ(model.listItems().size(), 1u);
    type("alp");
    EXPECT_TRUE(model.listItems().empty());
    EXPECT_EQ(model.message(), "");
    EXPECT_EQ(model.preview(), "");
    // Tab completes keywords, never a search.
    type("/alp");
    // "alpha" exists and "alp" would complete to it, so an unchanged field shows that the slash
    // keeps Tab out.
    tab();
    EXPECT_EQ(model.keyword(), "/alp");
}

TEST_F(CommandPanelModelTest, ASearchStillReadingSaysSoAndAnswersLater)
{
    // Writes one file more than a single turn reads, so the search can't be over when edit()
    // returns. Only p3 holds the word.
    for (std::size_t i = 0; i <= PromptSearchService::filesPerTurn; ++i)
        write("p" + std::to_string(i) + ".md", i == 3 ? "needle\n" : "hay\n");
    model.edit("/needle");
    EXPECT_EQ(model.message(), "Searching…");
    // Return during the search has no complete list to choose from. It says so and copies nothing;
    // the search itself goes on and answers after settle().
    model.run();
    EXPECT_EQ(model.message(), "Still searching.");
    EXPECT_EQ(platform.clipboard.writes, 0);
    settle();
    EXPECT_EQ(listedKeywords(), std::vector<std::string>{"p3"});
    EXPECT_EQ(model.message(), "1 prompt found");
}

TEST_F(CommandPanelModelTest, ResetDropsASearchStillReading)
{
    for (std::size_t i = 0; i <= PromptSearchService::filesPerTurn; ++i)
        write("p" + std::to_string(i) + ".md", "hay\n");
    // Calls edit() and not type(), since type() would turn the queue until the search had ended
    // and leave nothing for reset() to drop.
    model.edit("/hay");
    model.reset();
    settle();
    EXPECT_TRUE(model.listItems().empty());
    EXPECT_EQ(model.message(), "");
}

// --- fields to fill in ----------------------------------------------------

using Fields = std::vector<CommandPanelModel::Field>;

TEST_F(CommandPanelModelTest, ReturnOnAPromptWithBlanksShowsItsFieldsAndPastesNothingYet)
{
    // Holds each case once: {{name}} twice gives one field, the blanks in {{ topic }} are not part
    // of the name, and {{date}} is filled in by the model and so is not asked for. That leaves two
    // fields, in order of first appearance.
    write("mail.md", "Dear {{name}},\r\nabout {{ topic }} ({{name}}), {{date}}\r\n");

    const Lines log = runKeyword("mail");

    EXPECT_EQ(model.fields(), (Fields{{"name", ""}, {"topic", ""}}));
    EXPECT_EQ(model.currentField(), 0);
    EXPECT_TRUE(model.isFillingIn());
    EXPECT_EQ(model.message(),
              "Fill in the 2 fields (Tab moves), then Return to paste, Escape to close.");
    // The run ends its log with the number of fields, neither succeeded nor failed, because it
    // waits for a second Return.
    EXPECT_EQ(log, (Lines{"run command: mail", "fill in: mail fields=2"}));
    EXPECT_EQ(platform.clipboard.writes, 0);
    EXPECT_TRUE(platform.workspace.activationRequests.empty());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(model.keyword(), "mail");
}

TEST_F(CommandPanelModelTest, TabAndShiftTabMoveRoundTheFieldsAndReturnPastesThemFilledIn)
{
    // The backslash before {{kept}} makes it plain text: no field is shown for it, and the pasted
    // text has the braces without the backslash.
    write("mail.md", "Dear {{name}}, re {{topic}} and {{clipboard}} / {{selection}}.\n"
                     "\\{{kept}} {{name}}\n");
    platform.clipboard.text = "copied earlier";
    runKeyword("mail");
    ASSERT_EQ(model.fields().size(), 2u);

    model.editField(0, "Ada");
    // The Tab that completes a keyword moves between fields while they are shown: from 0 to 1 and,
    // after the last, back to 0.
    model.complete();
    EXPECT_EQ(model.currentField(), 1);
    model.editField(1, "maths");
    model.complete();
    EXPECT_EQ(model.currentField(), 0) << "Tab wraps round";
    model.completeBackward();
    EXPECT_EQ(model.currentField(), 1) << "Shift+Tab wraps back";
    model.selectField(0);
    EXPECT_EQ(model.currentField(), 0);
    // Keys for the keyword do nothing meanwhile.
    model.up();
    // While fields are shown the keyword must stay "mail", since it names the prompt that the next
    // Return pastes and records.
    model.edit("other");
    EXPECT_EQ(model.keyword(), "mail");
    EXPECT_EQ(model.fields(), (Fields{{"name", "Ada"}, {"topic", "maths"}}));

    // The clipboard and the selection are read at the Return that pastes.
    platform.clipboard.text = "copied now";
    platform.clipboard.selection = "selected now";
    const auto before = platform.logLines().size();
    // The second Return. It logs only the success, because "run command: mail" was written by the
    // first one.
    model.run();

    // Both {{name}} are filled from the one field, and "copied now" shows that the clipboard was
    // read at this Return, before the prompt replaced it.
    const std::string pasted = "Dear Ada, re maths and copied now / selected now.\n{{kept}} Ada\n";
    EXPECT_EQ(platform.clipboard.text, pasted);
    EXPECT_EQ(model.message(), "Pasted: mail.md");
    const Lines lines = platform.logLines();
    EXPECT_EQ(Lines(lines.begin() + static_cast<long>(before), lines.end()),
              Lines{"run succeeded: mail"});
    EXPECT_EQ(finished, 1);
    platform.workspace.reportActivation(editor);
    EXPECT_EQ(platform.keystroke.pastes, 1);
    // A store made here already knows the keyword, so the run saved it outside the model. It is
    // recorded as typed, without the values of the fields.
    EXPECT_EQ(RecentKeywordStore().keywords(), std::vector<std::string>{"mail"});
}

// With nothing to ask for, no field is shown and the first Return pastes. The bar at the end of
// the prompt marks where the empty selection stood, and regex_match has to fit the whole text, so
// anything left over would fail.
TEST_F(CommandPanelModelTest, BuiltInsAloneFillThemselvesAtTheFirstReturn)
{
    write("stamp.md", "{{date}}T{{time}} {{clipboard}}{{selection}}|");
    platform.clipboard.text = "clip";

    runKeyword("stamp");

    EXPECT_FALSE(model.isFillingIn());
    // An assertion and not an expectation, because the next lines dereference the optional.
    ASSERT_TRUE(platform.clipboard.text);
    EXPECT_TRUE(std::regex_match(*platform.clipboard.text,
                                 std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2} clip\|)")))
        << *platform.clipboard.text << " (no selection: empty)";
    EXPECT_EQ(finished, 1);
}

// The text holds a field, a built-in, an escaped brace and a CRLF line end. With the preference
// off none is touched: even the backslash stays, which is dropped when fields are on.
TEST_F(CommandPanelModelTest, WithFieldsOffEveryPromptPastesExactlyAsWritten)
{
    const std::string text = "Dear {{name}}, {{clipboard}} \\{{x}}\r\n";
    write("mail.md", text);
    platform.clipboard.text = "clip";
    platform.preferences.setBool(PreferenceKeys::fillInFields, false);

    runKeyword("mail");

    EXPECT_FALSE(model.isFillingIn());
    EXPECT_EQ(platform.clipboard.text, text);
    EXPECT_EQ(finished, 1);
}

// Trust and target are checked before the fields appear, so the user does not fill them in for a
// paste that can't happen.
TEST_F(CommandPanelModelTest, NoFieldIsShownForATargetThatCannotTakeThePaste)
{
    write("mail.md", "Dear {{name}}");
    platform.accessibility.trusted = false;
    runKeyword("mail");
    EXPECT_FALSE(model.isFillingIn());
    EXPECT_EQ(model.message(), accessibilityMessage);

    platform.accessibility.trusted = true;
    model.setTargetApplication(std::nullopt);
    runKeyword("mail");
    EXPECT_FALSE(model.isFillingIn());
    EXPECT_EQ(model.message(), targetMessage);
}

// The target was there at the first Return and is gone at the second, so it has to be checked
// again. The typed value "Ada" stays in its field and is not lost with the failed paste.
TEST_F(CommandPanelModelTest, ATargetClosedWhileFillingInKeepsTheFieldsAndPastesNothing)
{
    write("mail.md", "Dear {{name}}");
    runKeyword("mail");
    model.editField(0, "Ada");
    platform.workspace.closedWindow = editor.windowId;

    model.run();

    EXPECT_EQ(model.message(), targetMessage);
    EXPECT_EQ(model.fields(), (Fields{{"name", "Ada"}}));
    EXPECT_EQ(platform.clipboard.writes, 0);
    EXPECT_EQ(finished, 0);
}

TEST_F(CommandPanelModelTest, ResetEndsTheFilling)
{
    write("mail.md", "Dear {{name}}");
    runKeyword("mail");
    ASSERT_TRUE(model.isFillingIn());
    model.reset();
    EXPECT_FALSE(model.isFillingIn());
    // With no fields there is no current one, and the index is -1, as it is for an empty result
    // list.
    EXPECT_EQ(model.currentField(), -1);
    type("ma");
    model.complete();
    EXPECT_EQ(model.keyword(), "mail") << "Tab completes again";
}

// --- recent keywords -------------------------------------------------------

TEST_F(CommandPanelModelTest, UpInAnEmptyFieldRecallsTheKeywordsThatPastedNewestFirst)
{
    write("one.md", "1");
    write("two.md", "2");
    write("team/three.md", "3");
    runKeyword("one");
    runKeyword("two");
    runKeyword("missing"); // failed runs are not kept
    runKeyword("team/three");
    // A keyword that pastes again moves to the front and is not kept twice. The order is now two,
    // team/three, one, and "missing" is absent because its run failed.
    runKeyword("two");
    // Empties the field, since recalling starts only from an empty one.
    model.reset();

    model.up();
    EXPECT_EQ(model.keyword(), "two");
    model.up();
    EXPECT_EQ(model.keyword(), "team/three");
    model.up();
    EXPECT_EQ(model.keyword(), "one");
    model.up(); // the oldest stays
    EXPECT_EQ(model.keyword(), "one");
    // The two steps lead from "one" over "team/three" to "two". One more passes the newest and
    // brings back the empty field, where further steps change nothing.
    model.down();
    model.down();
    EXPECT_EQ(model.keyword(), "two");
    model.down();
    EXPECT_EQ(model.keyword(), "");
    model.down();
    EXPECT_EQ(model.keyword(), "");
}

// Recalling must not overwrite what the user typed. "on" stays under Up, and once the recalled
// "one" is edited to "one!" it counts as typed, so Down leaves it too.
TEST_F(CommandPanelModelTest, UpRecallsNothingOverATypedKeywordOrAnEditedRecall)
{
    write("one.md", "1");
    runKeyword("one");
    model.reset();
    type("on");
    model.up();
    EXPECT_EQ(model.keyword(), "on");

    // Emptying the field by typing is enough to make recalling possible again; no reset is needed.
    type("");
    model.up();
    EXPECT_EQ(model.keyword(), "one");
    type("one!");
    model.down();
    EXPECT_EQ(model.keyword(), "one!");
}

// An empty history must not be indexed: both keys leave the field as it is.
TEST_F(CommandPanelModelTest, UpWithNothingRecordedLeavesTheFieldEmpty)
{
    model.up();
    model.down();
    EXPECT_EQ(model.keyword(), "");
}

// --- sub-folders and the preview -------------------------------------------

TEST_F(CommandPanelModelTest, TabCompletesOneSegmentAtATimeAndReturnPastesFromTheSubFolder)
{
    // Four lines, one more than the preview shows. The names in the sub-folder share only their
    // first letter, so a Tab there can't settle on one of them.
    write("review/security.md", "Look for holes.\nThen report.\nLine three\nLine four\n");
    write("review/style.txt", "Style");
    write("reply.md", "Reply");

    type("rev");
    // "rev" leaves out reply.md and fits only the sub-folder. That completes with its slash, so
    // the next Tab looks inside it, and a folder has no preview.
    tab();
    EXPECT_EQ(model.keyword(), "review/");
    EXPECT_EQ(model.message(), "1 command: review/");
    EXPECT_EQ(model.preview(), "");
    tab();
    EXPECT_EQ(model.message(), "2 commands: review/security  review/style");
    // The Tab before listed the two candidates; this one selects the first. Its keyword names a
    // prompt, so the preview appears.
    tab();
    EXPECT_EQ(model.keyword(), "review/security");
    EXPECT_EQ(model.preview(), "Look for holes.\nThen report.\nLine three");
    type("review/se");
    tab();
    EXPECT_EQ(model.keyword(), "review/security");

    const Lines log = runKeyword("review/security");
    EXPECT_EQ(log, (Lines{"run command: review/security", "run succeeded: review/security"}));
    EXPECT_EQ(platform.clipboard.text, "Look for holes.\nThen report.\nLine three\nLine four\n");
    // The message gives the bare file name, while the log lines keep the whole keyword with its
    // sub-folder.
    EXPECT_EQ(model.message(), "Pasted: security.md");
}

// The file behind the link exists, so it is the place it leads to that counts. Tab offers nothing
// from there, and Return answers with "invalid keyword" and not with "not found", before anything
// is copied.
TEST_F(CommandPanelModelTest, ALinkedSubFolderLeavingThePromptFolderIsRefused)
{
    const TemporaryFolder outside;
    outside.write("secret.md", "secret");
    std::filesystem::create_symlink(outside.path(), folder() / "away");

    type("away/");
    tab();
    EXPECT_EQ(model.message(), "No completion candidates in " + folder().string());
    const Lines log = runKeyword("away/secret");
    EXPECT_EQ(log, (Lines{"run command: away/secret", "run failed: invalid keyword"}));
    EXPECT_EQ(platform.clipboard.writes, 0);
}

// --- the first start -------------------------------------------------------

struct WelcomeCase {
    // One state of the prompt folder at the start: which folder is meant, whether it is there and
    // whether it holds a prompt, with the text and the folder expected afterwards.
    const char* name;
    bool chosen; // a folder chosen in the settings, else the default one
    bool exists;
    bool hasPrompt;      // a prompt in a sub-folder
    std::string message; // "{folder}" stands for the prompt folder's path
    bool createdAfter;
};

class WelcomeTest : public CommandPanelModelTest,
                    public ::testing::WithParamInterface<WelcomeCase> {};

TEST_P(WelcomeTest, SaysWhatIsMissing)
{
    const WelcomeCase& row = GetParam();
    // The chosen folder lies inside the test's own folder but is not made yet, so a row can have
    // it missing. The default one lies under the fake home.
    const std::filesystem::path place =
        row.chosen ? folder() / "chosen" : platform.home().path() / "Documents/prompts";
    platform.preferences.setString(PreferenceKeys::promptFolderPath,
                                   row.chosen ? place.string() : "");
    if (row.exists)
        std::filesystem::create_directories(place);
    // write() takes a path relative to the test's folder, so the full path is turned into
    // "chosen/team/hello.md". This works only for a chosen folder, as the default lies elsewhere.
    if (row.hasPrompt)
        prompts.write(std::filesystem::relative(place / "team/hello.md", folder()), "hi");
    model.welcome();
    std::string expected = row.message;
    if (const auto at = expected.find("{folder}"); at != std::string::npos)
        expected.replace(at, 8, place.string());
    EXPECT_EQ(model.message(), expected);
    // Looks at the disk after the call, since welcome() may itself have made the folder.
    EXPECT_EQ(std::filesystem::is_directory(place), row.createdAfter);
}

// Only the default folder is made when missing. A chosen one may be gone by mistake, such as a
// renamed folder, so it is reported and left alone. A prompt in a sub-folder is enough for the
// message to stay empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, WelcomeTest,
    ::testing::Values(
        WelcomeCase{"defaultMissingIsMade", false, false, false,
                    "No prompts yet. Add a file such as hello.md to {folder}.", true},
        WelcomeCase{"chosenMissingIsNot", true, false, false,
                    "The prompt folder {folder} is missing. Choose another in Settings.", false},
        WelcomeCase{"chosenEmpty", true, true, false,
                    "No prompts yet. Add a file such as hello.md to {folder}.", true},
        WelcomeCase{"chosenWithPrompts", true, true, true, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wordlark
