/*
 * Checks where the home, state and configuration directories are found for different environments.
 * Each check sets or unsets a variable through a scoped object and then asks again, so the lookups
 * must read the environment at each call and not keep an earlier answer.
 */
#include "scoped_environment.h"
#include "user_directories.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace wordlark {
namespace {

using test::ScopedEnvironment;

std::string passwordDatabaseHome()
{
    // The effective user counts here, not the real one. No entry gives an empty string.
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr ? entry->pw_dir : "";
}

TEST(UserDirectoriesTest, HomeComesFromTheEnvironmentElseThePasswordDatabase)
{
    {
        ScopedEnvironment home("HOME", "/somewhere/else");
        EXPECT_EQ(UserDirectories::home(), "/somewhere/else");
    }
    // An empty home here would leave the two fallback checks below without a real path to compare
    // with.
    ASSERT_FALSE(passwordDatabaseHome().empty());
    {
        ScopedEnvironment home("HOME", std::nullopt);
        EXPECT_EQ(UserDirectories::home(), passwordDatabaseHome());
    }
    {
        ScopedEnvironment home("HOME", "");
        EXPECT_EQ(UserDirectories::home(), passwordDatabaseHome());
    }
}

struct BaseDirectoryCase {
    const char* variable;
    // Called only after the row's variable is set.
    std::function<std::filesystem::path()> read;
    const char* defaultBelowHome;
};

TEST(UserDirectoriesTest, BaseDirectoriesHonourOnlyAbsoluteVariables)
{
    const std::vector<BaseDirectoryCase> directories = {
        {"XDG_STATE_HOME", UserDirectories::stateHome, "/home/u/.local/state"},
        {"XDG_CONFIG_HOME", UserDirectories::configHome, "/home/u/.config"},
    };
    // Fixes the home that both default paths are built on.
    ScopedEnvironment home("HOME", "/home/u");
    for (const auto& directory : directories) {
        SCOPED_TRACE(directory.variable);
        // Unset, empty and relative values all give the default. "~/dir" counts as relative, since
        // only a shell expands the tilde.
        const std::vector<std::pair<std::optional<std::string>, std::string>> rows = {
            {"/srv/custom", "/srv/custom"},        {std::nullopt, directory.defaultBelowHome},
            {"", directory.defaultBelowHome},      {"relative/dir", directory.defaultBelowHome},
            {"~/dir", directory.defaultBelowHome},
        };
        for (const auto& [value, expected] : rows) {
            SCOPED_TRACE(value.value_or("<unset>"));
            ScopedEnvironment variable(directory.variable, value);
            EXPECT_EQ(directory.read(), expected);
        }
    }
}

} // namespace
} // namespace wordlark
