/*
 * Pins down how stored preference values convert between bool, integer and text, first as bare
 * PreferenceValue objects and then through InMemoryPreferences, which is expected to convert the
 * same way. One table of conversions drives the value test, while the store tests start from an
 * empty InMemoryPreferences, write through one typed setter and often read back through another
 * type's getter. The store tests also fix what an absent key reads as and when observers learn of
 * a write.
 */
#include "in_memory_preferences.h"
#include "preference_value.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace wordlark {
namespace {

constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

TEST(InMemoryPreferencesTest, AbsentKeyReadsAsNothing)
{
    InMemoryPreferences preferences;
    EXPECT_FALSE(preferences.contains("loggingEnabled"));
    // A missing key reads as false through boolValue, whereas the integer and text reads give
    // nullopt.
    EXPECT_FALSE(preferences.boolValue("loggingEnabled"));
    EXPECT_EQ(preferences.integerValue("loggingEnabled"), std::nullopt);
    EXPECT_EQ(preferences.stringValue("loggingEnabled"), std::nullopt);
}

TEST(InMemoryPreferencesTest, StoredFalseZeroAndEmptyTextAreNotAbsent)
{
    InMemoryPreferences preferences;
    // False, 0 and the empty text are the values most easily mistaken for nothing, so a store that
    // took one of them for a missing key would fail the contains checks below.
    preferences.setBool("flag", false);
    preferences.setInteger("number", 0);
    preferences.setString("text", "");

    EXPECT_TRUE(preferences.contains("flag"));
    EXPECT_TRUE(preferences.contains("number"));
    EXPECT_TRUE(preferences.contains("text"));
    EXPECT_FALSE(preferences.contains("other"));
    EXPECT_EQ(preferences.integerValue("number"), 0);
    EXPECT_EQ(preferences.stringValue("text"), "");
}

TEST(InMemoryPreferencesTest, NextReadSeesTheLatestWriteWhateverItsType)
{
    InMemoryPreferences preferences;
    // The same key is rewritten with a new type each time, so an older value left behind under
    // another type would show: after the text write the integer read must give nullopt, not
    // int64Max.
    preferences.setInteger("key", int64Min);
    EXPECT_EQ(preferences.integerValue("key"), int64Min);
    preferences.setInteger("key", int64Max);
    EXPECT_EQ(preferences.integerValue("key"), int64Max);
    preferences.setString("key", "/home/u/\xC3\xA9t\xC3\xA9 prompts");
    EXPECT_EQ(preferences.stringValue("key"), "/home/u/\xC3\xA9t\xC3\xA9 prompts");
    EXPECT_EQ(preferences.integerValue("key"), std::nullopt);
    preferences.setBool("key", true);
    EXPECT_TRUE(preferences.boolValue("key"));
    EXPECT_EQ(preferences.stringValue("key"), "true");
}

TEST(InMemoryPreferencesTest, ObserversLearnTheKeyAfterTheValueIsStored)
{
    InMemoryPreferences preferences;
    std::vector<std::string> seen;
    // The callback reads the key back while it is being notified, so an old value or "<absent>" in
    // seen would mean that observers run before the value is stored. The handle is declared after
    // seen and preferences, which the callback refers to, and so is destroyed before them.
    auto observer = preferences.changes().add([&](std::string_view key) {
        seen.push_back(std::string(key) + "=" + preferences.stringValue(key).value_or("<absent>"));
    });

    preferences.setString("shortcutName", "Control + P");
    preferences.setInteger("shortcutKeyCode", 35);
    preferences.setBool("loggingEnabled", true);
    preferences.setBool("loggingEnabled", true); // unchanged value: still a write
    // Resetting the handle ends the subscription, so the write of false that follows must add no
    // fifth entry to seen.
    observer.reset();
    preferences.setBool("loggingEnabled", false);

    EXPECT_EQ(seen, (std::vector<std::string>{"shortcutName=Control + P", "shortcutKeyCode=35",
                                              "loggingEnabled=true", "loggingEnabled=true"}));
}

// One row of the table: a label for failure messages, the value as written, and what toBool,
// toInteger and toText must give for it. asInteger is nullopt where the value has no integer
// reading.
struct Conversion {
    const char* written;
    PreferenceValue value;
    bool asBool;
    std::optional<std::int64_t> asInteger;
    std::string asText;
};

// What a value written as one type reads as through every other type.
const std::vector<Conversion> conversions = {
    {"bool true", PreferenceValue::fromBool(true), true, 1, "true"},
    {"bool false", PreferenceValue::fromBool(false), false, 0, "false"},
    {"integer 0", PreferenceValue::fromInteger(0), false, 0, "0"},
    {"integer -3", PreferenceValue::fromInteger(-3), true, -3, "-3"},
    {"integer max", PreferenceValue::fromInteger(int64Max), true, int64Max, "9223372036854775807"},
    {"integer min", PreferenceValue::fromInteger(int64Min), true, int64Min, "-9223372036854775808"},
    {"text true", PreferenceValue::fromText("true"), true, std::nullopt, "true"},
    {"text TRUE", PreferenceValue::fromText("TRUE"), true, std::nullopt, "TRUE"},
    {"text Yes", PreferenceValue::fromText("Yes"), true, std::nullopt, "Yes"},
    {"text 1", PreferenceValue::fromText("1"), true, 1, "1"},
    {"text 2", PreferenceValue::fromText("2"), true, 2, "2"},
    {"text 0", PreferenceValue::fromText("0"), false, 0, "0"},
    {"text 007", PreferenceValue::fromText("007"), true, 7, "007"},
    {"text false", PreferenceValue::fromText("false"), false, std::nullopt, "false"},
    {"text no", PreferenceValue::fromText("no"), false, std::nullopt, "no"},
    {"empty text", PreferenceValue::fromText(""), false, std::nullopt, ""},
    {"text with space", PreferenceValue::fromText(" true"), false, std::nullopt, " true"},
    {"text truex", PreferenceValue::fromText("truex"), false, std::nullopt, "truex"},
    {"text min", PreferenceValue::fromText("-9223372036854775808"), true, int64Min,
     "-9223372036854775808"},
    {"text above max", PreferenceValue::fromText("9223372036854775808"), false, std::nullopt,
     "9223372036854775808"},
    {"text 12abc", PreferenceValue::fromText("12abc"), false, std::nullopt, "12abc"},
    {"text space 12", PreferenceValue::fromText(" 12"), false, std::nullopt, " 12"},
    {"text +12", PreferenceValue::fromText("+12"), false, std::nullopt, "+12"},
    {"text 0x10", PreferenceValue::fromText("0x10"), false, std::nullopt, "0x10"},
    {"text minus", PreferenceValue::fromText("-"), false, std::nullopt, "-"},
};

// An integer is taken only from the whole text: "007" gives 7, but "12abc", " 12", "+12" and
// "0x10" give nullopt, as does 9223372036854775808, one above int64Max. Text is true when it is
// such an integer other than 0, or a word like "TRUE" or "Yes" in either case. toText keeps the
// text as written, so "007" does not become "7".
TEST(PreferenceValueTest, ConvertsBetweenTypes)
{
    for (const auto& row : conversions) {
        // All rows share the same three expectations, so the label is what tells which row failed.
        SCOPED_TRACE(row.written);
        EXPECT_EQ(row.value.toBool(), row.asBool);
        EXPECT_EQ(row.value.toInteger(), row.asInteger);
        EXPECT_EQ(row.value.toText(), row.asText);
    }
}

TEST(InMemoryPreferencesTest, ReadsConvertLikePreferenceValue)
{
    InMemoryPreferences preferences;
    preferences.setBool("bool", true);
    preferences.setInteger("integer", -3);
    preferences.setString("text", "Yes");

    // A few crossings stand in for the whole table: true reads as 1, -3 reads as "-3" and as true
    // because it is not 0, and "Yes" is true yet has no integer reading.
    EXPECT_EQ(preferences.integerValue("bool"), 1);
    EXPECT_EQ(preferences.stringValue("integer"), "-3");
    EXPECT_TRUE(preferences.boolValue("integer"));
    EXPECT_TRUE(preferences.boolValue("text"));
    EXPECT_EQ(preferences.integerValue("text"), std::nullopt);
}

} // namespace
} // namespace wordlark
