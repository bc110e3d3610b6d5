/*
 * Checks how PromptCompleter lists the keywords of a prompt folder and completes a partly typed
 * one. The tests fill a TemporaryFolder with real files, links and sub-folders, then call keywords
 * for the sorted list or complete for the completed text with its candidates. A keyword is a file
 * name without its .md or .txt ending; complete also offers sub-folders. Names are compared by
 * canonical Unicode form and whole characters, but returned with the bytes they have on disk.
 */
#include "prompt_completer.h"
#include "temporary_folder.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace wordlark {
namespace {

namespace fs = std::filesystem;
using test::TemporaryFolder;
using testing::AnyOf;
using testing::ElementsAre;
using testing::IsEmpty;

using Names = std::vector<std::string>;

// Gives each file the same throwaway content, since only names matter to the completer. A name may
// lead into a sub-folder, as "old/former.md" does, and a second call adds to what is there
// already.
void writeAll(const TemporaryFolder& folder, std::initializer_list<std::string> names)
{
    for (const std::string& name : names)
        folder.write(name, "text");
}

// greeting.md, greeting.txt, good.md, Hello.txt, notes.MD, .secret.md, a
// folder archive.md and old/former.md.
class ExampleFolder : public testing::Test {
protected:
    ExampleFolder()
    {
        // These names are chosen to collide or to be left out: greeting has both endings, notes.MD
        // has its ending in the wrong case, and .secret.md is hidden.
        writeAll(m_folder, {"greeting.md", "greeting.txt", "good.md", "Hello.txt", "notes.MD",
                            ".secret.md", "old/former.md"});
        m_folder.makeFolder("archive.md");
    }

    // The test framework builds a new fixture object for each test, so no test sees files left by
    // another.
    TemporaryFolder m_folder;
};

TEST_F(ExampleFolder, OffersTheRegularPromptFilesOnceInCodePointOrder)
{
    // Code point order puts "H" (U+0048) before "g" (U+0067), so Hello leads. archive.md is a
    // folder and former lies one level deeper, so neither is listed.
    EXPECT_THAT(PromptCompleter().keywords(m_folder.path()),
                ElementsAre("Hello", "good", "greeting"));
}

// typed is the raw input, completed what it should turn into, and candidates the names that still
// match, in order. Without candidates, completed is the typed text less its surrounding white
// space.
struct CompleteCase {
    std::string typed;
    std::string completed;
    Names candidates;
};

class CompleteInExampleFolder : public ExampleFolder,
                                public testing::WithParamInterface<CompleteCase> {};

TEST_P(CompleteInExampleFolder, Completes)
{
    const PromptCompletionResult expected{GetParam().completed, GetParam().candidates};
    EXPECT_EQ(PromptCompleter().complete(GetParam().typed, m_folder.path()), expected)
        << "typed \"" << GetParam().typed << "\"";
}

// "g" fits good and greeting, which share no more than that letter, so it stays as typed; "gr"
// leaves one candidate and is completed to its end. "h" does not find Hello, because case counts.
// "greeting.md" finds nothing, because keywords carry no ending. Paths the resolver would refuse,
// such as "../old/" or "old//", come back unchanged and without candidates.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompleteInExampleFolder,
    testing::Values(
        CompleteCase{"g", "g", {"good", "greeting"}}, CompleteCase{"gr", "greeting", {"greeting"}},
        CompleteCase{" gr ", "greeting", {"greeting"}},
        CompleteCase{"\u00A0gr\u3000\n", "greeting", {"greeting"}},
        CompleteCase{"greeting", "greeting", {"greeting"}}, CompleteCase{"h", "h", {}},
        CompleteCase{"x", "x", {}}, CompleteCase{"greeting.md", "greeting.md", {}},
        CompleteCase{"notes", "notes", {}},
        // Sub-folders are offered with a "/", and completed inside
        // one segment at a time, by the resolver's rules.
        CompleteCase{"arch", "archive.md/", {"archive.md/"}}, CompleteCase{"o", "old/", {"old/"}},
        CompleteCase{"old/", "old/former", {"old/former"}},
        CompleteCase{"old/fo", "old/former", {"old/former"}}, CompleteCase{"old/x", "old/x", {}},
        CompleteCase{"old//", "old//", {}}, CompleteCase{"../old/", "../old/", {}},
        CompleteCase{"/old/", "/old/", {}}, CompleteCase{"old/../old/", "old/../old/", {}},
        CompleteCase{"former", "former", {}}, CompleteCase{".sec", ".sec", {}},
        CompleteCase{"", "", {"Hello", "archive.md/", "good", "greeting", "old/"}},
        CompleteCase{" \t ", "", {"Hello", "archive.md/", "good", "greeting", "old/"}}));

TEST(PromptCompleter, MissingFolderBehavesLikeAnEmptyOne)
{
    const TemporaryFolder folder;
    const fs::path absent = folder.path() / "absent";
    const fs::path file = folder.write("file.md", "text");

    // Neither location can be listed: one does not exist and the other is a regular file. Both
    // must give empty results rather than an exception, and the typed text is trimmed even so.
    for (const fs::path& location : {absent, file}) {
        EXPECT_THAT(PromptCompleter().keywords(location), IsEmpty()) << location;
        EXPECT_EQ(PromptCompleter().complete(" gr ", location), (PromptCompletionResult{"gr", {}}));
    }
}

TEST(PromptCompleter, CompletesToTheLongestCommonBeginning)
{
    const TemporaryFolder folder;
    writeAll(folder, {"report.md", "report-old.txt", "reports.md", "review.md"});

    // "rep" leaves report, report-old and reports, whose common beginning "report" is longer than
    // what was typed. "re" lets review in as well, and the four share only "re", so nothing is
    // added.
    EXPECT_EQ(PromptCompleter().complete("rep", folder.path()),
              (PromptCompletionResult{"report", {"report", "report-old", "reports"}}));
    EXPECT_EQ(PromptCompleter().complete("re", folder.path()),
              (PromptCompletionResult{"re", {"report", "report-old", "reports", "review"}}));
}

TEST(PromptCompleter, TakesOnlyExactlyMdAndTxtAndDropsTheLastExtensionOnly)
{
    const TemporaryFolder folder;
    // One ending is dropped, so x.md.txt becomes x.md. The names "md" and "txt" have no ending at
    // all, while ".md" and ".hidden.txt" begin with a dot and count as hidden.
    writeAll(folder, {"a.b.txt", "x.md.txt", "both.md", "both.txt", "upper.MD", "mixed.Txt",
                      "long.markdown", "backup.md.bak", "noextension", "trailing.", "md", "txt",
                      ".md", ".hidden.txt", "daily report.md"});

    EXPECT_THAT(PromptCompleter().keywords(folder.path()),
                ElementsAre("a.b", "both", "daily report", "x.md"));
}

TEST(PromptCompleter, CountsRegularFilesAfterFollowingLinks)
{
    const TemporaryFolder folder;
    writeAll(folder, {"real.md", "sub/inner.md"});
    // The target decides: link.md reaches a regular file and counts, while the other three links
    // reach a folder, nothing and a device.
    fs::create_symlink(folder.path() / "real.md", folder.path() / "link.md");
    fs::create_symlink(folder.path() / "sub", folder.path() / "folder-link.md");
    fs::create_symlink(folder.path() / "absent.md", folder.path() / "dangling.md");
    fs::create_symlink("/dev/zero", folder.path() / "device.md");
    // A fatal check, since without the pipe the test could pass without having tried that case.
    ASSERT_EQ(::mkfifo((folder.path() / "pipe.txt").c_str(), 0600), 0);
    folder.makeFolder("folder.txt");

    EXPECT_THAT(PromptCompleter().keywords(folder.path()), ElementsAre("link", "real"));
}

TEST(PromptCompleter, LeavesOutNamesThatAreNotUtf8)
{
    const TemporaryFolder folder;
    // A lone \xE9 is é in Latin-1 but breaks off a sequence in UTF-8, so that file is left out
    // while the properly encoded café stays.
    writeAll(folder, {"caf\xE9.md", "caf\u00E9.md", "cafe.txt"});

    EXPECT_THAT(PromptCompleter().keywords(folder.path()), ElementsAre("cafe", "caf\u00E9"));
}

// The names below are written byte for byte; "e\u0301" is the decomposed é.
TEST(PromptCompleter, SortsByCanonicalFormButKeepsTheNamesAsOnDisk)
{
    const TemporaryFolder folder;
    // In composed form é is U+00E9, which is above "f" (U+0066), so both names beginning with é
    // come last. The shorter one goes first, still spelled with its separate accent.
    writeAll(folder, {"f.md", "e\u0301.md", "ez.md", "e.md", "\u00E9a.txt"});

    // Raw bytes would put the decomposed é (65 CC 81) before "f".
    EXPECT_THAT(PromptCompleter().keywords(folder.path()),
                ElementsAre("e", "ez", "f", "e\u0301", "\u00E9a"));
}

TEST(PromptCompleter, OffersCanonicallyEqualNamesOnce)
{
    const TemporaryFolder folder;
    writeAll(folder, {"\u00E9t\u00E9.md", "e\u0301te\u0301.txt"});

    // Both files spell été, once composed and once decomposed. Which spelling survives is left
    // open, so either one passes.
    EXPECT_THAT(PromptCompleter().keywords(folder.path()),
                ElementsAre(AnyOf("\u00E9t\u00E9", "e\u0301te\u0301")));
}

TEST(PromptCompleter, MatchesWholeCharactersAndCanonicalEquivalents)
{
    const TemporaryFolder folder;
    writeAll(folder, {"e\u0301clair.md", "eclair.md", "\u00E9t\u00E9.md", "e\u0331.txt"});

    // "e" is not the beginning of an é, composed or not, nor of an e with a
    // macron below, which has no composed form.
    EXPECT_EQ(PromptCompleter().complete("e", folder.path()),
              (PromptCompletionResult{"eclair", {"eclair"}}));
    // Either form of é finds both; the completion is the first candidate's é.
    for (const char* typed : {"\u00E9", "e\u0301"}) {
        // The candidates are ordered by the letter after the é, "c" before "t", which puts the
        // decomposed spelling first.
        EXPECT_EQ(PromptCompleter().complete(typed, folder.path()),
                  (PromptCompletionResult{"e\u0301", {"e\u0301clair", "\u00E9t\u00E9"}}))
            << typed;
    }
    // What was typed is composed, but the completion takes over the spelling on disk.
    EXPECT_EQ(PromptCompleter().complete("\u00E9c", folder.path()),
              (PromptCompletionResult{"e\u0301clair", {"e\u0301clair"}}));
}

TEST(PromptCompleter, ShortensTheCommonBeginningByWholeCharacters)
{
    const TemporaryFolder folder;
    // Byte by byte these share a regional indicator, or an "e".
    writeAll(folder, {"\U0001F1FA\U0001F1F8 hello.md", "\U0001F1FA\U0001F1E6 bye.md", "e\u0301.txt",
                      "e\u0302.txt"});

    EXPECT_EQ(PromptCompleter().complete("", folder.path()).completedKeyword, "");
    // Two regional indicators make one flag, so a single one is not the beginning of either name,
    // just as "e" is not the beginning of an accented e below.
    EXPECT_EQ(PromptCompleter().complete("\U0001F1FA", folder.path()),
              (PromptCompletionResult{"\U0001F1FA", {}}));
    EXPECT_EQ(PromptCompleter().complete("e", folder.path()), (PromptCompletionResult{"e", {}}));

    // Now two names share the flag, the space and the "h"; "hello" and "hi" part after that, so
    // the completion stops there.
    writeAll(folder, {"\U0001F1FA\U0001F1F8 hi.md"});
    EXPECT_EQ(PromptCompleter().complete("\U0001F1FA\U0001F1F8", folder.path()),
              (PromptCompletionResult{"\U0001F1FA\U0001F1F8 h",
                                      {"\U0001F1FA\U0001F1F8 hello", "\U0001F1FA\U0001F1F8 hi"}}));
}

TEST(PromptCompleter, ListsTheFolderAnewOnEveryCall)
{
    const TemporaryFolder folder;
    writeAll(folder, {"one.md"});
    EXPECT_THAT(PromptCompleter().keywords(folder.path()), ElementsAre("one"));

    // A listing kept from the first call, even by something shared between separate
    // PromptCompleter objects, would still show one and miss two.
    writeAll(folder, {"two.md"});
    fs::remove(folder.path() / "one.md");
    EXPECT_THAT(PromptCompleter().keywords(folder.path()), ElementsAre("two"));
}

TEST(PromptCompleter, UnlistableFolderGivesNothing)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    const TemporaryFolder folder;
    writeAll(folder, {"locked/greeting.md"});
    // The folder still exists but can no longer be opened, and the outcome expected is the same
    // empty list as for a missing folder.
    fs::permissions(folder.path() / "locked", fs::perms::none);

    EXPECT_THAT(PromptCompleter().keywords(folder.path() / "locked"), IsEmpty());
}

} // namespace
} // namespace wordlark
