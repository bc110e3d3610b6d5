#include "in_memory_preferences.h"
#include "platform.h"
#include "preference_keys.h"
#include "shortcut_store.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wordlark {
namespace {

namespace Keys = PreferenceKeys;

const ShortcutOption defaultShortcut{35, 2304, "Super + Alt + P"};

class ShortcutStoreTest : public testing::Test {
protected:
    InMemoryPreferences preferences;
    Platform::Installation installation{PlatformPorts{.preferences = &preferences}};
};

struct StoredCase {
    std::string label;
    std::function<void(Preferences&)> store;
    ShortcutOption expected;
};

TEST_F(ShortcutStoreTest, ReadsAStoredShortcutOnlyWhenAllThreeKeysAreValid)
{
    const std::vector<StoredCase> cases = {
        {"empty preferences", [](Preferences&) {}, defaultShortcut},
        {"key code only", [](Preferences& p) { p.setInteger(Keys::shortcutKeyCode, 12); },
         defaultShortcut},
        {"modifiers and name, no key code",
         [](Preferences& p) {
             p.setInteger(Keys::shortcutModifiers, 4096);
             p.setString(Keys::shortcutName, "Ctrl + Q");
         },
         defaultShortcut},
        {"both numbers, no name: the numbers are dropped too",
         [](Preferences& p) {
             p.setInteger(Keys::shortcutKeyCode, 12);
             p.setInteger(Keys::shortcutModifiers, 4096);
         },
         defaultShortcut},
        {"a name stored by an earlier version is shown as stored",
         [](Preferences& p) {
             p.setInteger(Keys::shortcutKeyCode, 35);
             p.setInteger(Keys::shortcutModifiers, 2304);
             p.setString(Keys::shortcutName, "Command + Option + P");
         },
         {35, 2304, "Command + Option + P"}},
        {"zero is an ordinary value",
         [](Preferences& p) {
             p.setInteger(Keys::shortcutKeyCode, 0);
             p.setInteger(Keys::shortcutModifiers, 0);
             p.setString(Keys::shortcutName, "Zero");
         },
         {0, 0, "Zero"}},
        {"an empty name is present",
         [](Preferences& p) {
             p.setInteger(Keys::shortcutKeyCode, 12);
             p.setInteger(Keys::shortcutModifiers, 4096);
             p.setString(Keys::shortcutName, "");
         },
         {12, 4096, ""}},
        {"largest unsigned 32-bit values",
         [](Preferences& p) {
             p.setInteger(Keys::shortcutKeyCode, 4294967295);
             p.setInteger(Keys::shortcutModifiers, 4294967295);
             p.setString(Keys::shortcutName, "Max");
         },
         {4294967295u, 4294967295u, "Max"}},
        {"key code above 32 bits reads like a missing one",
         [](Preferences& p) {
             p.setInteger(Keys::shortcutKeyCode, 4294967296);
             p.setInteger(Keys::shortcutModifiers, 4096);
             p.setString(Keys::shortcutName, "Too big");
         },
         defaultShortcut},
        {"negative modifiers read like missing ones",
         [](Preferences& p) {
             p.setInteger(Keys::shortcutKeyCode, 12);
             p.setInteger(Keys::shortcutModifiers, -1);
             p.setString(Keys::shortcutName, "Negative");
         },
         defaultShortcut},
        {"key code that is not a number",
         [](Preferences& p) {
             p.setString(Keys::shortcutKeyCode, "twelve");
             p.setInteger(Keys::shortcutModifiers, 4096);
             p.setString(Keys::shortcutName, "Text");
         },
         defaultShortcut},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        InMemoryPreferences rowPreferences;
        Platform::Installation rowInstallation{PlatformPorts{.preferences = &rowPreferences}};
        row.store(rowPreferences);
        EXPECT_EQ(ShortcutStore().shortcut(), row.expected);
    }
}

TEST_F(ShortcutStoreTest, ReadingTheDefaultDoesNotWriteIt)
{
    EXPECT_EQ(ShortcutStore().shortcut(), defaultShortcut);
    EXPECT_FALSE(preferences.contains(Keys::shortcutKeyCode));
    EXPECT_FALSE(preferences.contains(Keys::shortcutModifiers));
    EXPECT_FALSE(preferences.contains(Keys::shortcutName));
}

TEST_F(ShortcutStoreTest, WriteThenReadReturnsTheWrittenValueFieldForField)
{
    for (const ShortcutOption& shortcut : std::vector<ShortcutOption>{
             {40, 0x1B00, "Ctrl + Alt + Shift + Super + K"},
             {0, 0, ""},
             {4294967295u, 4294967295u, "Max"},
             {49, 0x1000, "Ctrl +  "},
             {35, 0x0100, "Super + З"},
         }) {
        SCOPED_TRACE(shortcut.name);
        ShortcutStore().setShortcut(shortcut);
        EXPECT_EQ(ShortcutStore().shortcut(), shortcut);
        EXPECT_EQ(preferences.integerValue(Keys::shortcutKeyCode), shortcut.keyCode);
        EXPECT_EQ(preferences.integerValue(Keys::shortcutModifiers), shortcut.modifiers);
        EXPECT_EQ(preferences.stringValue(Keys::shortcutName), shortcut.name);
    }
}

TEST_F(ShortcutStoreTest, EveryWritePostsOnceAndObserversSeeTheNewValueBeforeItReturns)
{
    std::vector<ShortcutOption> seen;
    auto observer = ShortcutStore::shortcutDidChange().add(
        [&seen] { seen.push_back(ShortcutStore().shortcut()); });

    const ShortcutOption recorded{40, 0x1000, "Ctrl + K"};
    ShortcutStore().setShortcut(recorded);
    EXPECT_EQ(seen, std::vector<ShortcutOption>{recorded});

    // The same value again: no comparison, one more notification.
    ShortcutStore().setShortcut(recorded);
    EXPECT_EQ(seen, (std::vector<ShortcutOption>{recorded, recorded}));

    observer.reset();
    ShortcutStore().setShortcut(defaultShortcut);
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace
} // namespace wordlark
