/*
 * Checks how the global shortcut is kept in the preferences under three keys: key code, modifiers
 * and name. Reading gives back the stored record only if all of it is usable, and otherwise the
 * whole default. Writing sets the three keys and then notifies observers. ShortcutStore objects
 * are made on the spot for each call, because the state lives in the installed preferences and the
 * list of observers is shared.
 */
#include "in_memory_preferences.h"
#include "platform.h"
#include "preference_keys.h"
#include "shortcut_store.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace wordlark {
namespace {

namespace Keys = PreferenceKeys;

// 2304 is 0x0900, the bits of Super (0x0100) and Alt (0x0800). The name has Super first, unlike a
// recorded one, which reads "Alt + Super + P".
const ShortcutOption defaultShortcut{35, 2304, "Super + Alt + P"};

class ShortcutStoreTest : public testing::Test {
protected:
    // Must come before the installation, which takes its address: it is then built earlier and
    // destroyed later.
    InMemoryPreferences preferences;
    Platform::Installation installation{PlatformPorts{.preferences = &preferences}};
};

// One row: a function that fills empty preferences, and the shortcut that must be read from them.
struct StoredCase {
    std::string label;
    std::function<void(Preferences&)> store;
    ShortcutOption expected;
};

// A record is never mixed from stored and default parts: one missing or invalid key gives the
// default in all three fields. Zero is a valid key code and an empty name counts as present, so
// neither may be taken for a missing value.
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
        {"key code zero is the A key",
         [](Preferences& p) {
             p.setInteger(Keys::shortcutKeyCode, 0);
             p.setInteger(Keys::shortcutModifiers, 4096);
             p.setString(Keys::shortcutName, "Ctrl + A");
         },
         {0, 4096, "Ctrl + A"}},
        {"an empty name is present",
         [](Preferences& p) {
             p.setInteger(Keys::shortcutKeyCode, 12);
             p.setInteger(Keys::shortcutModifiers, 4096);
             p.setString(Keys::shortcutName, "");
         },
         {12, 4096, ""}},
        // What the recorder never makes: a hand-edited file.
        {"no modifier: a bare key would be taken from every program",
         [](Preferences& p) {
             p.setInteger(Keys::shortcutKeyCode, 35);
             p.setInteger(Keys::shortcutModifiers, 0);
             p.setString(Keys::shortcutName, "P");
         },
         defaultShortcut},
        {"largest unsigned 32-bit values",
         [](Preferences& p) {
             // This is 2^32 - 1, which still fits into 32 bits, so a check of the range alone
             // would let both numbers through.
             p.setInteger(Keys::shortcutKeyCode, 4294967295);
             p.setInteger(Keys::shortcutModifiers, 4294967295);
             p.setString(Keys::shortcutName, "Max");
         },
         defaultShortcut},
        {"key code above 32 bits reads like a missing one",
         [](Preferences& p) {
             // One more than 32 bits can hold. Cut down to 32 bits it would become 0, the valid
             // code of the A key, so the range must be checked before converting.
             p.setInteger(Keys::shortcutKeyCode, 4294967296);
             p.setInteger(Keys::shortcutModifiers, 4096);
             p.setString(Keys::shortcutName, "Too big");
         },
         defaultShortcut},
        {"negative modifiers read like missing ones",
         [](Preferences& p) {
             // Converted to an unsigned number without a check, -1 would have every modifier bit
             // set.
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
        // Fresh preferences for each row, so no key stored by one row can complete the record of
        // the next.
        InMemoryPreferences rowPreferences;
        Platform::Installation rowInstallation{PlatformPorts{.preferences = &rowPreferences}};
        row.store(rowPreferences);
        EXPECT_EQ(ShortcutStore().shortcut(), row.expected);
    }
}

// A stored record the recorder would refuse says why it is not used.
TEST_F(ShortcutStoreTest, AnUnusableStoredShortcutSaysWhy)
{
    struct Case {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        std::optional<std::string> problem;
    };
    // Each refused row breaks one rule only. 0x0901 is the valid mask 0x0900 plus the lowest bit,
    // which belongs to no modifier, and the message gives it in decimal as 2305.
    for (const Case& row : {
             Case{35, 0x0900, std::nullopt},
             Case{35, 0, "no modifier key in shortcutModifiers=0"},
             Case{35, 0x0901, "shortcutModifiers=2305 holds bits of no modifier key"},
             Case{999, 0x0900, "shortcutKeyCode=999 is no key of the keyboard"},
         }) {
        SCOPED_TRACE(row.keyCode);
        InMemoryPreferences rowPreferences;
        Platform::Installation rowInstallation{PlatformPorts{.preferences = &rowPreferences}};
        rowPreferences.setInteger(Keys::shortcutKeyCode, row.keyCode);
        rowPreferences.setInteger(Keys::shortcutModifiers, row.modifiers);
        rowPreferences.setString(Keys::shortcutName, "Stored");
        EXPECT_EQ(ShortcutStore().storedProblem(), row.problem);
        // The name tells which record was returned: "Stored" for the usable one, the default's
        // name whenever there is a problem.
        EXPECT_EQ(ShortcutStore().shortcut().name, row.problem ? "Super + Alt + P" : "Stored");
    }
    // Having nothing stored is the normal first start and not a problem to report.
    EXPECT_EQ(ShortcutStore().storedProblem(), std::nullopt) << "nothing stored";
}

TEST_F(ShortcutStoreTest, ReadingTheDefaultDoesNotWriteIt)
{
    EXPECT_EQ(ShortcutStore().shortcut(), defaultShortcut);
    // Asks the preferences directly, since reading through the store would return the default
    // either way.
    EXPECT_FALSE(preferences.contains(Keys::shortcutKeyCode));
    EXPECT_FALSE(preferences.contains(Keys::shortcutModifiers));
    EXPECT_FALSE(preferences.contains(Keys::shortcutName));
}

TEST_F(ShortcutStoreTest, WriteThenReadReturnsTheWrittenValueFieldForField)
{
    // The names are kept as given and not rebuilt from the numbers; the rows include key code
    // zero, an empty name, a name ending in a blank and a non-Latin letter.
    for (const ShortcutOption& shortcut : std::vector<ShortcutOption>{
             {40, 0x1B00, "Ctrl + Alt + Shift + Super + K"},
             {0, 0x1000, ""},
             {0x7A, 0x0A00, "Alt + Shift + F1"},
             {49, 0x1000, "Ctrl +  "},
             {35, 0x0100, "Super + З"},
         }) {
        SCOPED_TRACE(shortcut.name);
        ShortcutStore().setShortcut(shortcut);
        EXPECT_EQ(ShortcutStore().shortcut(), shortcut);
        // The raw keys are compared as well, because a store that mixed up two keys in both
        // directions would still pass the round trip.
        EXPECT_EQ(preferences.integerValue(Keys::shortcutKeyCode), shortcut.keyCode);
        EXPECT_EQ(preferences.integerValue(Keys::shortcutModifiers), shortcut.modifiers);
        EXPECT_EQ(preferences.stringValue(Keys::shortcutName), shortcut.name);
    }
}

TEST_F(ShortcutStoreTest, EveryWritePostsOnceAndObserversSeeTheNewValueBeforeItReturns)
{
    std::vector<ShortcutOption> seen;
    // Reads the store from inside the notification, so the value seen proves that all three keys
    // were written before observers were called.
    auto observer = ShortcutStore::shortcutDidChange().add(
        [&seen] { seen.push_back(ShortcutStore().shortcut()); });

    const ShortcutOption recorded{40, 0x1000, "Ctrl + K"};
    ShortcutStore().setShortcut(recorded);
    EXPECT_EQ(seen, std::vector<ShortcutOption>{recorded});

    // The same value again: no comparison, one more notification.
    ShortcutStore().setShortcut(recorded);
    EXPECT_EQ(seen, (std::vector<ShortcutOption>{recorded, recorded}));

    // Ends the subscription, so the third write adds nothing and the count stays at two.
    observer.reset();
    ShortcutStore().setShortcut(defaultShortcut);
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace
} // namespace wordlark
