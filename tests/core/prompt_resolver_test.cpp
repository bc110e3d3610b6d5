#include "prompt_resolver.h"
#include "temporary_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <variant>

namespace wordlark {
namespace {

namespace fs = std::filesystem;
using test::TemporaryFolder;

// What resolving gave, in a form that prints well: the file name found
// inside the folder, or the error.
std::string describe(const PromptResolver::Result& result, const fs::path& folder)
{
    if (const auto* path = std::get_if<fs::path>(&result)) {
        const std::string inside = path->lexically_relative(folder).string();
        return inside.empty() || inside == ".." || inside.starts_with("../")
                   ? "outside " + path->string()
                   : "found " + inside;
    }
    const auto& error = std::get<PromptResolveError>(result);
    switch (error.kind) {
    case PromptResolveError::Kind::notFound:
        return "notFound " + error.keyword;
    case PromptResolveError::Kind::emptyKeyword:
        return "emptyKeyword";
    case PromptResolveError::Kind::invalidKeyword:
        return "invalidKeyword";
    }
    return "?";
}

struct ResolveCase {
    std::string keyword;
    std::string outcome;
};

class PromptResolverInFolder : public testing::TestWithParam<ResolveCase> {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new TemporaryFolder;
        for (const char* name : {"greeting.md", "greeting.txt", "only.txt", "daily report.md",
                                 "....md", "..md", "...md", "notes/today.md", "a.md", "x.md.txt"})
            s_folder->write(name, "text");
        s_folder->makeFolder("folder.md");
        fs::create_symlink(s_folder->path() / "only.txt", s_folder->path() / "linked.md");
        fs::create_symlink(s_folder->path() / "absent.md", s_folder->path() / "dangling.md");
        s_folder->write("dangling.txt", "text");
        fs::create_symlink("/etc", s_folder->path() / "etc-link");
        fs::create_symlink(s_folder->path() / "notes", s_folder->path() / "notes-link");
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    static TemporaryFolder* s_folder;
};

TemporaryFolder* PromptResolverInFolder::s_folder = nullptr;

TEST_P(PromptResolverInFolder, Resolves)
{
    const auto result = PromptResolver().resolve(GetParam().keyword, s_folder->path());
    EXPECT_EQ(describe(result, s_folder->path()), GetParam().outcome)
        << "keyword \"" << GetParam().keyword << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PromptResolverInFolder,
    testing::Values(
        // md wins over txt; txt alone is found.
        ResolveCase{"greeting", "found greeting.md"}, ResolveCase{"only", "found only.txt"},
        // Surrounding white space goes, also in the notFound payload.
        ResolveCase{"  greeting \n", "found greeting.md"},
        ResolveCase{"\u00A0\tgreeting\u2028", "found greeting.md"},
        ResolveCase{" missing \n", "notFound missing"},
        ResolveCase{"daily report", "found daily report.md"},
        // The keyword gets an extension even when it has one already.
        ResolveCase{"greeting.md", "notFound greeting.md"}, ResolveCase{"x.md", "found x.md.txt"},
        // Case is the file system's business.
        ResolveCase{"Greeting", "notFound Greeting"},
        // Any kind of entry counts, after following links.
        ResolveCase{"folder", "found folder.md"}, ResolveCase{"linked", "found linked.md"},
        ResolveCase{"dangling", "found dangling.txt"},
        // Empty before invalid.
        ResolveCase{"", "emptyKeyword"}, ResolveCase{" \t\n ", "emptyKeyword"},
        ResolveCase{"\u3000\u0085", "emptyKeyword"},
        // Into sub-folders, also through a link that stays inside; never out of
        // the folder, even when the file is there.
        ResolveCase{"notes/today", "found notes/today.md"},
        ResolveCase{"notes-link/today", "found notes-link/today.md"},
        ResolveCase{"notes/missing", "notFound notes/missing"},
        ResolveCase{"absent/today", "notFound absent/today"},
        ResolveCase{"etc-link/hosts", "invalidKeyword"},
        ResolveCase{"notes/../greeting", "invalidKeyword"},
        ResolveCase{"notes//today", "invalidKeyword"}, ResolveCase{"./greeting", "invalidKeyword"},
        ResolveCase{"/etc/hosts", "invalidKeyword"}, ResolveCase{"a/", "invalidKeyword"},
        ResolveCase{"/", "invalidKeyword"}, ResolveCase{" ../a ", "invalidKeyword"},
        // "." and ".." are no names (though "..md" and "...md" exist); "..." is.
        ResolveCase{".", "invalidKeyword"}, ResolveCase{"..", "invalidKeyword"},
        ResolveCase{"...", "found ....md"},
        // A NUL would cut the path short at the system call and find "a.md".
        ResolveCase{std::string("a\0.x", 4), "invalidKeyword"}));

TEST(PromptResolver, ReturnsTheNormalisedPathForAnUntidyFolder)
{
    const TemporaryFolder folder;
    folder.write("greeting.md", "hello");
    folder.makeFolder("sub");
    // ".." above the root stays at the root.
    const fs::path untidy = fs::path("/../.." + folder.path().string() + "//sub/./..//.");

    const auto result = PromptResolver().resolve("greeting", untidy);

    ASSERT_TRUE(std::holds_alternative<fs::path>(result)) << describe(result, folder.path());
    EXPECT_EQ(std::get<fs::path>(result).string(),
              (folder.path() / "greeting.md").lexically_normal().string());
}

TEST(PromptResolver, MissingFolderFindsNothing)
{
    const TemporaryFolder folder;
    const fs::path absent = folder.path() / "absent";

    EXPECT_EQ(describe(PromptResolver().resolve("greeting", absent), absent), "notFound greeting");
    EXPECT_EQ(describe(PromptResolver().resolve("", absent), absent), "emptyKeyword");
}

TEST(PromptResolver, RootFolderPassesTheContainmentTest)
{
    // Nothing named like this lies in "/", so the answer is notFound, which
    // shows that "/wordlark-...md" counted as inside "/".
    const std::string keyword = "wordlark-no-such-prompt-7f3a";
    for (const char* root : {"/", "//", "/tmp/..", "/.."}) {
        const auto result = PromptResolver().resolve(keyword, root);
        EXPECT_EQ(describe(result, "/"), "notFound " + keyword) << root;
    }
}

} // namespace
} // namespace wordlark
