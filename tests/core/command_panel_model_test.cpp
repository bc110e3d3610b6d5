#include "command_panel_model.h"
#include "fake_platform.h"
#include "preference_keys.h"

#include <gtest/gtest.h>

namespace wordlark {
namespace {

using test::FakePlatform;
using test::TemporaryFolder;
using Lines = std::vector<std::string>;

const TargetApplication editor{.windowId = 0x400001, .processId = 4242, .windowClass = "Editor"};
const std::string accessibilityMessage =
    "Accessibility permission is required to paste automatically.";
const std::string targetMessage =
    "Could not find target application. Open Wordlark from the app you want to paste into.";

class CommandPanelModelTest : public ::testing::Test {
protected:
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
        model.setKeyword(keyword);
        const auto before = platform.logLines().size();
        model.run();
        const auto lines = platform.logLines();
        return Lines(lines.begin() + static_cast<long>(before), lines.end());
    }

    Lines tab()
    {
        const auto before = platform.logLines().size();
        model.complete();
        const auto lines = platform.logLines();
        return Lines(lines.begin() + static_cast<long>(before), lines.end());
    }

    FakePlatform platform;
    TemporaryFolder prompts;
    CommandPanelModel model;
    int finished = 0;
};

struct FailedRun {
    const char* name;
    std::string keyword;
    std::vector<std::pair<std::string, std::string>> files;
    bool trusted;
    bool hasTarget;
    std::string message; // "{folder}" stands for the prompt folder's path
    Lines log;
};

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
    if (!row.hasTarget)
        model.setTargetApplication(std::nullopt);

    const Lines log = runKeyword(row.keyword);

    std::string expected = row.message;
    if (const auto at = expected.find("{folder}"); at != std::string::npos)
        expected.replace(at, 8, folder().string());
    EXPECT_EQ(model.message(), expected);
    EXPECT_EQ(log, row.log);
    EXPECT_EQ(platform.clipboard.writes, 0);
    EXPECT_TRUE(platform.workspace.activationRequests.empty());
    EXPECT_EQ(platform.keystroke.pastes, 0);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(model.keyword(), row.keyword);
}

const std::pair<std::string, std::string> greeting{"greeting.md", "Hello\n"};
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
        FailedRun{"slash",
                  "notes/today",
                  {},
                  true,
                  true,
                  "Invalid keyword.",
                  {"run command: notes/today", "run failed: invalid keyword"}},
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
                  "a/b",
                  {latin1},
                  false,
                  false,
                  "Invalid keyword.",
                  {"run command: a/b", "run failed: invalid keyword"}},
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

TEST_F(CommandPanelModelTest, RunAsksForTrustWithThePromptAllowed)
{
    write("greeting.md", "Hello");
    runKeyword("greeting");
    EXPECT_EQ(platform.accessibility.prompts, std::vector<bool>{true});
}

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
    platform.workspace.reportActivation(editor);
    EXPECT_EQ(platform.keystroke.pastes, 1);
}

TEST_F(CommandPanelModelTest, ATargetClosedWhileThePanelWasOpenIsMissingAndNothingIsPasted)
{
    write("greeting.md", "Hello");
    platform.workspace.closedWindow = editor.windowId;

    const Lines log = runKeyword("greeting");

    EXPECT_EQ(model.message(), targetMessage);
    EXPECT_EQ(log, (Lines{"run command: greeting", "run failed: target application missing"}));
    EXPECT_FALSE(platform.clipboard.text);
    EXPECT_TRUE(platform.workspace.activationRequests.empty());
    EXPECT_EQ(finished, 0);
}

TEST_F(CommandPanelModelTest, MarkdownWinsOverText)
{
    write("greeting.md", "from md");
    write("greeting.txt", "from txt");
    runKeyword("greeting");
    EXPECT_EQ(platform.clipboard.text, "from md");
    EXPECT_EQ(model.message(), "Pasted: greeting.md");
}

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
    write("exit.md", "never pasted");
    model.setMessage("kept");

    const Lines log = runKeyword("  exit \n");

    EXPECT_EQ(log, (Lines{"run command: exit", "command exit"}));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(model.message(), "kept");
    EXPECT_EQ(platform.clipboard.writes, 0);
    EXPECT_TRUE(platform.accessibility.prompts.empty());
}

TEST_F(CommandPanelModelTest, NotFoundNamesTheDefaultFolderWhenNoneIsChosen)
{
    platform.preferences.setString(PreferenceKeys::promptFolderPath, "");
    runKeyword("greeting");
    EXPECT_EQ(model.message(), "No prompt found: greeting in " +
                                   (platform.home().path() / "Documents/prompts").string());
}

TEST_F(CommandPanelModelTest, NotFoundWritesTheFolderWithoutTrailingSeparator)
{
    platform.preferences.setString(PreferenceKeys::promptFolderPath, folder().string() + "/");
    runKeyword("nothing");
    EXPECT_EQ(model.message(), "No prompt found: nothing in " + folder().string());
}

TEST_F(CommandPanelModelTest, EveryAssignmentAnnouncesBeforeStoring)
{
    std::vector<std::pair<std::string, std::string>> seen;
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
    CompletionTest()
    {
        write("report.md", "r");
        write("reports.txt", "rs");
        write("summary.md", "s");
    }

    // Types a keyword, presses Tab and returns (keyword, message).
    std::pair<std::string, std::string> typeAndTab(const std::string& keyword)
    {
        model.setKeyword(keyword);
        return tabResult();
    }
    std::pair<std::string, std::string> tabResult()
    {
        lastLog = tab();
        return {model.keyword(), model.message()};
    }

    using Shown = std::pair<std::string, std::string>;
    Lines lastLog;
};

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

TEST_F(CompletionTest, ASingleCandidateCompletesAnewOnEveryTab)
{
    EXPECT_EQ(typeAndTab("su"), (Shown{"summary", "1 command: summary"}));
    EXPECT_EQ(lastLog, Lines{"complete: input=su completed=summary candidates=1"});
    EXPECT_EQ(tabResult(), (Shown{"summary", "1 command: summary"}));
    EXPECT_EQ(lastLog, Lines{"complete: input=summary completed=summary candidates=1"});
}

TEST_F(CompletionTest, NoCandidateKeepsTheTypedTextWithoutBlanks)
{
    EXPECT_EQ(typeAndTab(" zz \t"),
              (Shown{"zz", "No completion candidates in " + folder().string()}));
    EXPECT_EQ(lastLog, Lines{"complete: input=zz completed=zz candidates=0"});
}

TEST_F(CompletionTest, EmptyKeywordListsEverythingThenCycles)
{
    EXPECT_EQ(typeAndTab(""), (Shown{"", "3 commands: report  reports  summary"}));
    EXPECT_EQ(tabResult(), (Shown{"report", "1/3: report"}));
}

TEST_F(CompletionTest, BlanksAroundTheKeywordNeitherStayNorBreakTheCycle)
{
    EXPECT_EQ(typeAndTab("  re\n"), (Shown{"report", "2 commands: report  reports"}));
    EXPECT_EQ(typeAndTab(" report "), (Shown{"report", "1/2: report"}));
}

TEST_F(CompletionTest, AnEditStartsANewCompletionAndRestoringTheTextContinues)
{
    typeAndTab("re");
    tabResult(); // 1/2: report
    EXPECT_EQ(typeAndTab("repor"), (Shown{"report", "2 commands: report  reports"}));
    EXPECT_EQ(lastLog, Lines{"complete: input=repor completed=report candidates=2"});

    tabResult(); // 1/2: report
    model.setKeyword("repo");
    EXPECT_EQ(typeAndTab("report"), (Shown{"reports", "2/2: reports"}));
}

TEST_F(CompletionTest, ARunChangesNoCompletionState)
{
    typeAndTab("re");
    tabResult(); // 1/2: report
    platform.accessibility.trusted = false;
    model.run();
    EXPECT_EQ(model.keyword(), "report");
    EXPECT_EQ(tabResult(), (Shown{"reports", "2/2: reports"}));
}

TEST_F(CompletionTest, ResetReturnsToIdle)
{
    typeAndTab("re");
    model.reset();
    EXPECT_EQ(typeAndTab("report"), (Shown{"report", "2 commands: report  reports"}));
}

TEST_F(CommandPanelModelTest, EightCandidatesListSixAndCycleThroughAll)
{
    const Lines names = {"alpha", "beta", "delta", "gamma", "kappa", "lambda", "mu", "nu"};
    for (const auto& name : names)
        write(name + ".md", name);

    model.setKeyword("");
    tab();
    EXPECT_EQ(model.message(), "8 commands: alpha  beta  delta  gamma  kappa  lambda");
    for (int step = 0; step < 8; ++step)
        tab();
    EXPECT_EQ(model.keyword(), "nu");
    EXPECT_EQ(model.message(), "8/8: nu");
}

} // namespace
} // namespace wordlark
