#include "fake_platform.h"
#include "prompt_index.h"
#include "prompt_reader.h"
#include "prompt_search_service.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace wordlark {
namespace {

namespace fs = std::filesystem;
using test::FakePlatform;
using test::TemporaryFolder;
using Matches = std::vector<PromptSearchMatch>;

// Searches and returns the answer once every file is read.
class PromptSearchTest : public testing::Test {
protected:
    std::optional<Matches> search(const std::string& query)
    {
        std::optional<Matches> answer;
        service.search(prompts.path(), query, [&answer](Matches matches) { answer = matches; });
        settle();
        return answer;
    }
    // Runs the main loop's turns until nothing is queued.
    void settle()
    {
        while (!platform.mainQueue.tasks.empty())
            platform.mainQueue.runPending();
    }

    FakePlatform platform;
    TemporaryFolder prompts;
    PromptSearchService service;
};

// The folder every query of the table searches.
class SearchInFolder : public PromptSearchTest,
                       public testing::WithParamInterface<std::pair<std::string, Matches>> {
protected:
    SearchInFolder()
    {
        prompts.write("german.md", "Betreff: Grüße\nDie STRASSE ist lang.\n");
        prompts.write("french.txt", "R\u00C9SUM\u00C9 de l'\u00E9t\u00E9\n");
        // The same words with the accents as combining marks.
        prompts.write("decomposed.md", "e\u0301te\u0301 indien\n");
        prompts.write("greek.md", "ΣΟΦΙΑ\n");
        prompts.write("review.md", "Please review\n  the security of this code.  \nThanks\n");
        prompts.write("review.txt", "the text file loses to the markdown one: security\n");
        prompts.write("team/security.md", "Check the login code for security.\n");
        prompts.write("latin1.md", "Stra\xDF"
                                   "e und caf\xE9\n");
        prompts.write("huge.md", "security\n" + std::string(PromptReader::sizeLimit, 'x'));
        prompts.write(".hidden.md", "security code\n");
        prompts.write("notes.markdown", "security code\n");
    }
};

TEST_P(SearchInFolder, FindsThePromptsHoldingEveryWord)
{
    EXPECT_EQ(search(GetParam().first), GetParam().second)
        << "query \"" << GetParam().first << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Queries, SearchInFolder,
    testing::Values(
        // Every word must occur, anywhere in the text; the line shown is the
        // first that holds one of them, without its blanks.
        std::pair{std::string("security code"),
                  Matches{{"review", "the security of this code."},
                          {"team/security", "Check the login code for security."}}},
        std::pair{std::string("thanks security"),
                  Matches{{"review", "the security of this code."}}},
        std::pair{std::string("security absent"), Matches{}},
        // Case is folded fully and by Unicode's rules: ß is ss, Σ is σ and ς.
        std::pair{std::string("strasse GRÜSSE"), Matches{{"german", "Betreff: Grüße"}}},
        std::pair{std::string("straße"), Matches{{"german", "Die STRASSE ist lang."}}},
        std::pair{std::string("σοφια"), Matches{{"greek", "ΣΟΦΙΑ"}}},
        // Composed and decomposed accents are the same letters.
        std::pair{std::string("\u00C9T\u00C9"),
                  Matches{{"decomposed", "e\u0301te\u0301 indien"},
                          {"french", "R\u00C9SUM\u00C9 de l'\u00E9t\u00E9"}}},
        std::pair{std::string("  LOGIN\t"),
                  Matches{{"team/security", "Check the login code for security."}}},
        // A file that is not UTF-8 (Latin-1 here) and one above the size
        // limit are not searched; neither are hidden files or other
        // extensions, nor the .txt twin of a .md prompt.
        std::pair{std::string("caf"), Matches{}}, std::pair{std::string("markdown"), Matches{}},
        std::pair{std::string("xxxx"), Matches{}}, std::pair{std::string(""), Matches{}}));

TEST_F(PromptSearchTest, FollowsTheFolderFromOneSearchToTheNext)
{
    prompts.write("a.md", "alpha\n");
    prompts.write("b.md", "beta\n");
    EXPECT_EQ(search("alpha"), (Matches{{"a", "alpha"}}));

    prompts.write("a.md", "gamma and more\n"); // another size
    prompts.write("c.md", "alpha again\n");
    fs::remove(prompts.path() / "b.md");
    fs::rename(prompts.path() / "c.md", prompts.path() / "d.md");

    EXPECT_EQ(search("alpha"), (Matches{{"d", "alpha again"}}));
    EXPECT_EQ(search("beta"), Matches{});
    EXPECT_EQ(search("gamma"), (Matches{{"a", "gamma and more"}}));
}

TEST_F(PromptSearchTest, AnswersAtOnceWhenNothingIsLeftToRead)
{
    prompts.write("a.md", "alpha\n");
    search("alpha");
    std::optional<Matches> answer;
    service.search(prompts.path(), "alpha", [&answer](Matches matches) { answer = matches; });
    EXPECT_EQ(answer, (Matches{{"a", "alpha"}}));
}

// Many files are read a share per turn; only the newest search is answered.
TEST_F(PromptSearchTest, ReadsManyFilesOverSeveralTurnsAndAnswersTheNewestSearch)
{
    const std::size_t count = PromptSearchService::filesPerTurn * 2 + 1;
    for (std::size_t i = 0; i < count; ++i)
        prompts.write("p" + std::to_string(i) + ".md", i == 7 ? "needle\n" : "hay\n");

    std::vector<std::string> answered;
    service.search(prompts.path(), "hay", [&](Matches) { answered.push_back("hay"); });
    service.search(prompts.path(), "needle",
                   [&](Matches m) { answered.push_back("needle " + std::to_string(m.size())); });
    EXPECT_TRUE(answered.empty());
    std::size_t turns = 0;
    while (!platform.mainQueue.tasks.empty()) {
        platform.mainQueue.runPending();
        ++turns;
    }
    EXPECT_EQ(turns, 3u);
    EXPECT_EQ(answered, std::vector<std::string>{"needle 1"});
}

TEST_F(PromptSearchTest, ACancelledSearchIsNeverAnsweredButTheFilesAreStillRead)
{
    for (std::size_t i = 0; i <= PromptSearchService::filesPerTurn; ++i)
        prompts.write("p" + std::to_string(i) + ".md", "hay\n");
    bool answered = false;
    service.search(prompts.path(), "hay", [&](Matches) { answered = true; });
    service.cancel();
    settle();
    EXPECT_FALSE(answered);
    service.search(prompts.path(), "hay", [&](Matches) { answered = true; });
    EXPECT_TRUE(answered);
}

TEST_F(PromptSearchTest, ASearchOutlivedByItsServiceEndsQuietly)
{
    for (std::size_t i = 0; i <= PromptSearchService::filesPerTurn; ++i)
        prompts.write("p" + std::to_string(i) + ".md", "hay\n");
    bool answered = false;
    {
        PromptSearchService shortLived;
        shortLived.search(prompts.path(), "hay", [&](Matches) { answered = true; });
    }
    settle();
    EXPECT_FALSE(answered);
}

TEST(PromptIndex, LinksToFoldersOutsideThePromptFolderAreNotFollowed)
{
    const TemporaryFolder outside;
    outside.write("secret.md", "password\n");
    const TemporaryFolder prompts;
    prompts.write("inside/kept.md", "password kept\n");
    fs::create_symlink(outside.path(), prompts.path() / "away");
    fs::create_symlink(prompts.path() / "inside", prompts.path() / "alias");
    fs::create_symlink(prompts.path(), prompts.path() / "inside/loop");

    PromptIndex index;
    index.scan(prompts.path());
    while (!index.readSome(10, 1024)) {
    }
    // A folder reached twice is walked once, by its own name before a link's.
    EXPECT_EQ(index.search({"password"}), (Matches{{"inside/kept", "password kept"}}));
}

TEST(PromptIndex, ContainsPromptLooksIntoSubFolders)
{
    const TemporaryFolder prompts;
    EXPECT_FALSE(PromptIndex::containsPrompt(prompts.path()));
    EXPECT_FALSE(PromptIndex::containsPrompt(prompts.path() / "missing"));
    prompts.write("notes.pdf", "x");
    prompts.write(".hidden.md", "x");
    EXPECT_FALSE(PromptIndex::containsPrompt(prompts.path()));
    prompts.write("deep/down/p.txt", "x");
    EXPECT_TRUE(PromptIndex::containsPrompt(prompts.path()));
}

TEST(PromptSearchWords, AreSplitAtBlanksAndFolded)
{
    EXPECT_EQ(PromptSearchService::words("  Foo\tBAR  straße "),
              (std::vector<std::string>{"foo", "bar", "strasse"}));
    EXPECT_TRUE(PromptSearchService::words(" \t ").empty());
}

} // namespace
} // namespace wordlark
