/*
 * Checks the list of recently used keywords, which is kept as a text file with one keyword per
 * line, newest first. Each test records through the store and reads back through it, or places
 * something at the file's path first to see how the store copes. The fake platform supplies the
 * home folder that the path is built on.
 */
#include "fake_platform.h"
#include "recent_keyword_store.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wordlark {
namespace {

namespace fs = std::filesystem;
using Keywords = std::vector<std::string>;

class RecentKeywordStoreTest : public testing::Test {
protected:
    fs::path file() const
    {
        return platform.home().path() / ".local/state/Wordlark/recent-keywords";
    }

    // Declared before the store, so it is built first and destroyed last.
    test::FakePlatform platform;
    RecentKeywordStore store;
};

TEST_F(RecentKeywordStoreTest, KeepsEachKeywordOnceNewestFirstInTheStateFolder)
{
    EXPECT_TRUE(store.keywords().empty());
    // The second "two" moves to the front instead of being added: after it the order is two,
    // review/security, one, and "Grüße" then goes on top.
    for (const char* keyword : {"one", "two", "review/security", "two", "Grüße"})
        store.record(keyword);
    EXPECT_EQ(store.filePath(), file());
    EXPECT_EQ(test::readFile(file()), "Grüße\ntwo\nreview/security\none\n");
    EXPECT_EQ(store.keywords(), (Keywords{"Grüße", "two", "review/security", "one"}));
    // Nothing is left beside it from the atomic replacement.
    EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), fs::directory_iterator()),
              1);
}

TEST_F(RecentKeywordStoreTest, KeepsTheNewestHundred)
{
    // 150 keywords are recorded and 100 stay, so the oldest one kept is number 50.
    for (int i = 0; i < 150; ++i)
        store.record("k" + std::to_string(i));
    const Keywords kept = store.keywords();
    ASSERT_EQ(kept.size(), RecentKeywordStore::maximumCount);
    EXPECT_EQ(kept.front(), "k149");
    EXPECT_EQ(kept.back(), "k50");
}

TEST_F(RecentKeywordStoreTest, AKeywordALineCannotHoldIsNotKept)
{
    store.record("fine");
    // The last one ends in a lone Latin-1 byte, which is not valid UTF-8.
    for (const std::string& keyword : {std::string("two\nlines"), std::string("tab\there"),
                                       std::string(""), std::string("caf\xE9")})
        store.record(keyword);
    EXPECT_EQ(store.keywords(), Keywords{"fine"});
}

TEST_F(RecentKeywordStoreTest, AFileBrokenByHandIsReadAsFarAsItMakesSense)
{
    // The carriage return is stripped, the empty line, the invalid bytes and the line with a
    // control character are skipped, and the second "good" is a duplicate. That leaves two
    // keywords, and the 120 extras push the list past its limit, so it is cut after extra97.
    std::string broken = "good\r\n\n\xFF\xFE\nbell\x07\ngood\nlast without break";
    for (int i = 0; i < 120; ++i)
        broken += "\nextra" + std::to_string(i);
    fs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << broken;
    const Keywords kept = store.keywords();
    ASSERT_EQ(kept.size(), RecentKeywordStore::maximumCount);
    EXPECT_EQ(kept[0], "good");
    EXPECT_EQ(kept[1], "last without break");
    EXPECT_EQ(kept[2], "extra0");

    store.record("new");
    EXPECT_EQ(store.keywords()[0], "new");
    EXPECT_EQ(store.keywords()[1], "good");
}

TEST_F(RecentKeywordStoreTest, AFolderInThePlaceOfTheFileReadsAsNothingAndIsLogged)
{
    platform.enableLogging();
    // A folder at the file's own path makes reading and saving fail alike.
    fs::create_directories(file());
    EXPECT_TRUE(store.keywords().empty());
    store.record("one");
    const auto lines = platform.logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("recent keywords not saved: ")) << lines.back();
}

} // namespace
} // namespace wordlark
