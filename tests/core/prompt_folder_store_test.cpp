/*
 * Checks that PromptFolderStore returns the prompt folder as the preferences hold it, and
 * Documents/prompts in the home directory when the entry is absent or empty. The fixture points
 * HOME at a temporary folder and installs its own preferences in the platform, where the store,
 * built without arguments, finds them. Asking for a folder must not create it.
 */
#include "in_memory_preferences.h"
#include "platform.h"
#include "preference_keys.h"
#include "prompt_folder_store.h"
#include "scoped_environment.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace wordlark {
namespace {

class PromptFolderStoreTest : public testing::Test {
protected:
    // The order of these members matters: m_homeVariable uses the path of m_home and m_platform
    // points at m_preferences, so each source is built before its user and destroyed after it.
    test::TemporaryFolder m_home;
    test::ScopedEnvironment m_homeVariable{"HOME", m_home.path().string()};
    InMemoryPreferences m_preferences;
    Platform::Installation m_platform{PlatformPorts{.preferences = &m_preferences}};
};

TEST_F(PromptFolderStoreTest, FallsBackToDocumentsPromptsInTheHomeDirectory)
{
    const auto expected = m_home.path() / "Documents" / "prompts";
    EXPECT_EQ(PromptFolderStore().folder(), expected) << "no entry";

    m_preferences.setString(PreferenceKeys::promptFolderPath, "");
    EXPECT_EQ(PromptFolderStore().folder(), expected) << "empty text";

    EXPECT_FALSE(std::filesystem::exists(m_home.path() / "Documents"));
}

TEST_F(PromptFolderStoreTest, ReturnsTheStoredTextUnchanged)
{
    const std::string missing = (m_home.path() / "no" / "such" / "folder").string();
    const std::vector<std::string> stored = {
        missing, "~/prompts", "prompts/../other", "/a//b/./c/", " /with spaces/ ", "/",
    };
    for (const auto& text : stored) {
        SCOPED_TRACE(text);
        m_preferences.setString(PreferenceKeys::promptFolderPath, text);
        // native() compares the raw text; compared as paths, "/a//b" and "/a/b" would be equal.
        EXPECT_EQ(PromptFolderStore().folder().native(), text);
    }
    EXPECT_FALSE(std::filesystem::exists(m_home.path() / "no"));
}

TEST_F(PromptFolderStoreTest, LeadingTildeStaysAnOrdinaryRelativeComponent)
{
    m_preferences.setString(PreferenceKeys::promptFolderPath, "~/prompts");
    const auto folder = PromptFolderStore().folder();
    EXPECT_TRUE(folder.is_relative());
    EXPECT_EQ(*folder.begin(), "~");
}

TEST_F(PromptFolderStoreTest, NextReadSeesANewlyChosenFolder)
{
    // One store is kept throughout, so a folder remembered from the first call would fail the
    // later checks.
    const PromptFolderStore store;
    EXPECT_EQ(store.folder(), m_home.path() / "Documents/prompts");
    m_preferences.setString(PreferenceKeys::promptFolderPath, "/srv/prompts");
    EXPECT_EQ(store.folder(), "/srv/prompts");
    m_preferences.setString(PreferenceKeys::promptFolderPath, "/srv/other");
    EXPECT_EQ(store.folder(), "/srv/other");
}

} // namespace
} // namespace wordlark
