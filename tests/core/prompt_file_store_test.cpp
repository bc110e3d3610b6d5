/*
 * Checks where PromptFileStore saves a new prompt and when it refuses to. The fixture points a
 * FakePlatform's preferences at a temporary prompt folder, and its create helper hands the store a
 * keyword with a callback that supplies the text and counts how often it is asked. In the table of
 * cases a bad keyword or an occupied target is refused before the callback runs; the callback can
 * also refuse by itself. Results are read back from disk, and refused attempts are checked for
 * anything left behind.
 */
#include "fake_platform.h"
#include "preference_keys.h"
#include "prompt_file_store.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

namespace wordlark {
namespace {

namespace fs = std::filesystem;
using test::FakePlatform;
using test::readFile;
using test::TemporaryFolder;

// name becomes part of the test's name, keyword goes to create, and files are pairs of relative
// path and content that are written before the call.
struct NewPromptCase {
    const char* name;
    std::string keyword;
    std::vector<std::pair<std::string, std::string>> files;
    // The file made inside the folder, or, when empty, the refusal's message
    // ("{folder}" stands for the prompt folder).
    std::string created;
    // Compared in full once "{folder}" is filled in; empty in rows that expect a file.
    std::string message;
    // Whether the text was asked for.
    bool textAsked;
};

// PromptFileStore is built without arguments, so the chosen folder reaches it through the
// preferences of the platform held here.
class PromptFileStoreTest : public testing::Test {
protected:
    PromptFileStoreTest()
    {
        // Some tests below read the last log line, so logging is switched on before anything is
        // saved.
        platform.enableLogging();
        platform.preferences.setString(PreferenceKeys::promptFolderPath, prompts.path().string());
        // Outside the prompt folder: a link must not lead there.
        fs::create_symlink(outside.path(), prompts.path() / "away");
    }

    // Runs the store with a text source that answers with text, or with a refusal when text is
    // empty, as for a clipboard without text. The default ends in \r\n so that a converted line
    // ending would show in the saved file.
    std::variant<fs::path, PromptFileStore::Refusal> create(const std::string& keyword,
                                                            std::string text = "Saved text\r\n")
    {
        return PromptFileStore().create(
            keyword, [this, text]() -> std::variant<std::string, PromptFileStore::Refusal> {
                // Counted before the answer is chosen, so a request that ends in a refusal counts
                // too.
                ++textRequests;
                if (text.empty())
                    return PromptFileStore::Refusal{"The clipboard holds no text."};
                return text;
            });
    }

    // Every entry below the folder, relative, in order.
    static std::vector<std::string> entries(const fs::path& folder)
    {
        std::vector<std::string> names;
        // The iterator does not enter linked folders by default, so "away" is listed as one entry
        // and nothing outside the prompt folder is visited.
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.push_back(entry.path().lexically_relative(folder).string());
        // Directory order is unspecified, so the lists can be compared only after sorting.
        std::sort(names.begin(), names.end());
        return names;
    }

    FakePlatform platform;
    TemporaryFolder prompts;
    // Target of the "away" link. It starts empty, so a single entry here would show that a save
    // got out of the prompt folder.
    TemporaryFolder outside;
    int textRequests = 0;
};

class NewPromptTest : public PromptFileStoreTest,
                      public testing::WithParamInterface<NewPromptCase> {};

// A new prompt is made only where the keyword would find it, and never over
// one the keyword finds already; refusals leave the folder as it was.
TEST_P(NewPromptTest, SavesOnlyWhereTheKeywordWouldFindIt)
{
    const NewPromptCase& row = GetParam();
    for (const auto& [name, text] : row.files)
        prompts.write(name, text);
    // Taken after the row's own files are written, so a later difference can come only from
    // create. It includes the fixture's "away" link.
    const std::vector<std::string> before = entries(prompts.path());

    const auto result = create(row.keyword);

    // Asked once for a save and not at all for the refusals in this table, so nobody's text is
    // fetched for a keyword that cannot be used.
    EXPECT_EQ(textRequests, row.textAsked ? 1 : 0);
    if (!row.created.empty()) {
        // The message is read only when the check fails, and then the result does hold a Refusal,
        // so std::get does not throw.
        ASSERT_TRUE(std::holds_alternative<fs::path>(result))
            << std::get<PromptFileStore::Refusal>(result).message;
        // Resolving links on both sides lets the paths match even when the temporary folder itself
        // is reached through a link.
        EXPECT_EQ(fs::canonical(std::get<fs::path>(result)),
                  fs::canonical(prompts.path() / row.created));
        EXPECT_EQ(readFile(prompts.path() / row.created), "Saved text\r\n");
        return;
    }
    ASSERT_TRUE(std::holds_alternative<PromptFileStore::Refusal>(result));
    std::string expected = row.message;
    // 8 is the length of "{folder}". Messages without it are compared as they stand.
    if (const auto at = expected.find("{folder}"); at != std::string::npos)
        expected.replace(at, 8, prompts.path().string());
    EXPECT_EQ(std::get<PromptFileStore::Refusal>(result).message, expected);
    // The listing is recursive, so a sub-folder made on the way to a refused save would show as
    // well.
    EXPECT_EQ(entries(prompts.path()), before);
    EXPECT_TRUE(fs::is_empty(outside.path()));
}

// Names are compared after trimming, so "  daily report \n" makes "daily report.md". For
// "review/team/security" both sub-folders are missing and have to be made first. A folder called
// notes.md blocks the keyword notes just as a file would. The last argument turns each row's name
// into the test's name, which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, NewPromptTest,
    testing::Values(
        NewPromptCase{"plain", "greeting", {}, "greeting.md", "", true},
        NewPromptCase{"trimmed", "  daily report \n", {}, "daily report.md", "", true},
        NewPromptCase{
            "subFoldersAreMade", "review/team/security", {}, "review/team/security.md", "", true},
        NewPromptCase{"besideAnotherPrompt",
                      "review/new",
                      {{"review/old.md", "x"}},
                      "review/new.md",
                      "",
                      true},
        NewPromptCase{"overMarkdown",
                      "greeting",
                      {{"greeting.md", "kept"}},
                      "",
                      "A prompt named greeting exists already: {folder}/greeting.md",
                      false},
        // The new .md would win over the .txt the keyword pastes now.
        NewPromptCase{"overText",
                      "greeting",
                      {{"greeting.txt", "kept"}},
                      "",
                      "A prompt named greeting exists already: {folder}/greeting.txt",
                      false},
        NewPromptCase{"overAFolderNamedLikeAPrompt",
                      "notes",
                      {{"notes.md/inner.txt", "x"}},
                      "",
                      "A prompt named notes exists already: {folder}/notes.md",
                      false},
        NewPromptCase{"empty", " \t ", {}, "", "Enter a keyword.", false},
        NewPromptCase{"dotDot", "../escape", {}, "", "Invalid keyword.", false},
        NewPromptCase{"emptySegment", "a//b", {}, "", "Invalid keyword.", false},
        NewPromptCase{"trailingSlash", "review/", {}, "", "Invalid keyword.", false},
        NewPromptCase{"absolute", "/tmp/x", {}, "", "Invalid keyword.", false},
        NewPromptCase{"linkLeadingOut", "away/x", {}, "", "Invalid keyword.", false},
        NewPromptCase{"linkLeadingOutDeeper", "away/deeper/x", {}, "", "Invalid keyword.", false},
        NewPromptCase{"throughAFile",
                      "greeting.md/x",
                      {{"greeting.md", "kept"}},
                      "",
                      "Could not save greeting.md/x: {folder}/greeting.md is not a folder.",
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PromptFileStoreTest, WithoutTextNothingIsMadeNotEvenTheSubFolders)
{
    // Both sub-folders are missing. Had the store made them before asking for the text, "fresh"
    // and "fresh/folder" would appear in the listing below.
    const auto result = create("fresh/folder/prompt", "");
    ASSERT_TRUE(std::holds_alternative<PromptFileStore::Refusal>(result));
    EXPECT_EQ(std::get<PromptFileStore::Refusal>(result).message, "The clipboard holds no text.");
    EXPECT_EQ(entries(prompts.path()), std::vector<std::string>{"away"});
    EXPECT_EQ(platform.logLines().back(), "new prompt refused: no text");
}

TEST_F(PromptFileStoreTest, TheTextIsSavedByteForByteAndLogged)
{
    // Non-ASCII letters, a placeholder, mixed line endings, a tab and a missing final newline:
    // converting, filling in or tidying any of them would make the saved bytes differ.
    const std::string text = "Grüße {{name}}\r\n\tline\n\nlast";
    const auto result = create("unicode", text);
    ASSERT_TRUE(std::holds_alternative<fs::path>(result));
    EXPECT_EQ(readFile(prompts.path() / "unicode.md"), text);
    EXPECT_EQ(platform.logLines().back(), "new prompt saved: unicode");
    // No temporary file is left beside it.
    EXPECT_EQ(entries(prompts.path()), (std::vector<std::string>{"away", "unicode.md"}));
}

TEST_F(PromptFileStoreTest, AMissingDefaultFolderIsMadeAChosenOneIsNot)
{
    // Lies inside the temporary folder but is not made, like a chosen folder that has since been
    // deleted or moved.
    const fs::path chosen = prompts.path() / "gone";
    platform.preferences.setString(PreferenceKeys::promptFolderPath, chosen.string());
    auto result = create("greeting");
    ASSERT_TRUE(std::holds_alternative<PromptFileStore::Refusal>(result));
    EXPECT_EQ(std::get<PromptFileStore::Refusal>(result).message,
              "The prompt folder " + chosen.string() + " is missing. Choose another in Settings.");
    EXPECT_FALSE(fs::exists(chosen));

    // An empty entry counts as no choice, so the default in the fake home directory applies. The
    // test does not make that folder, yet the save has to succeed.
    platform.preferences.setString(PreferenceKeys::promptFolderPath, "");
    result = create("greeting");
    ASSERT_TRUE(std::holds_alternative<fs::path>(result));
    EXPECT_EQ(readFile(platform.home().path() / "Documents/prompts/greeting.md"), "Saved text\r\n");
}

} // namespace
} // namespace wordlark
