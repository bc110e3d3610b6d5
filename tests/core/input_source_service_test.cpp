/*
 * Tests how the service switches to a Roman input source and later puts back the one it saved. The
 * service is given no platform as an argument; the tests set the sources, the current source and
 * the preference on a FakePlatform, then compare its recorded selections and log lines. A switch
 * saves the current source whether or not a Roman one is found, and a restore selects the saved
 * one and clears it. Both depend on the preference at the time of the call, so the order of
 * switch, restore and preference change decides the outcome.
 */
#include "fake_platform.h"
#include "input_source_service.h"
#include "preference_keys.h"

#include <gtest/gtest.h>

namespace wordlark {
namespace {

using Sources = std::vector<InputSourcePort::SourceId>;
using Lines = std::vector<std::string>;

// These must equal the logged text exactly: the tests compare whole lists of lines, so an extra,
// missing or reworded line fails them.
constexpr const char* switched = "input source switched to roman";
constexpr const char* notFound = "input source switch failed: roman input source not found";
constexpr const char* restored = "input source restored";

class InputSourceServiceTest : public testing::Test {
protected:
    InputSourceServiceTest()
    {
        platform.enableLogging();
        // The flags say whether a source types ASCII and whether it can be selected. Both english
        // and german qualify, so expecting english also checks that list order decides.
        platform.inputSource.sources = {
            {"russian", false, true}, {"english", true, true}, {"german", true, true}};
        platform.inputSource.current = "russian";
    }

    void setEnabled(bool enabled)
    {
        platform.preferences.setBool(PreferenceKeys::switchToRomanInputSource, enabled);
    }

    // Declared before the service, so it is built first and destroyed last, and the service does
    // not outlive it.
    test::FakePlatform platform;
    InputSourceService service;
};

TEST_F(InputSourceServiceTest, IsEnabledUnlessStoredAsFalse)
{
    // Nothing is stored yet, so this checks the default.
    EXPECT_TRUE(service.isEnabled());
    setEnabled(false);
    EXPECT_FALSE(service.isEnabled());
    setEnabled(true);
    EXPECT_TRUE(service.isEnabled());
}

TEST_F(InputSourceServiceTest, SwitchSelectsTheFirstRomanSourceAndRestoreTheSavedOne)
{
    service.switchToRomanInputSourceIfNeeded();
    EXPECT_EQ(platform.inputSource.selections, Sources{"english"});
    EXPECT_EQ(service.savedInputSource(), "russian");

    service.restoreInputSourceIfNeeded();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(platform.inputSource.selections, (Sources{"english", "russian"}));
    EXPECT_EQ(service.savedInputSource(), std::nullopt);
    EXPECT_EQ(platform.logLines(), (Lines{switched, restored}));

    // Nothing saved any more: a second restore selects and logs nothing.
    service.restoreInputSourceIfNeeded();
    EXPECT_EQ(platform.inputSource.selections, (Sources{"english", "russian"}));
    EXPECT_EQ(platform.logLines(), (Lines{switched, restored}));
}

TEST_F(InputSourceServiceTest, TheRomanSourceMustTypeAsciiAndBeSelectableAndComesInListOrder)
{
    struct Case {
        const char* name;
        std::vector<InputSourcePort::Source> sources;
        std::optional<InputSourcePort::SourceId> selected;
    };
    const std::vector<Case> cases = {
        {"first ascii source wins",
         {{"russian", false, true}, {"english", true, true}, {"german", true, true}},
         "english"},
        {"not select-capable is skipped",
         {{"russian", false, true}, {"english", true, false}, {"german", true, true}},
         "german"},
        {"the current source is not preferred",
         {{"english", true, true}, {"russian", false, true}, {"german", true, true}},
         "english"},
        {"no ascii source", {{"russian", false, true}, {"greek", false, true}}, std::nullopt},
        {"no sources at all", {}, std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        test::FakePlatform fresh;
        fresh.inputSource.sources = row.sources;
        // In the second row german is also the source expected to be selected: being current
        // already does not make the switch skip it.
        fresh.inputSource.current = "german";
        // Created after the row's own platform, because it has to work on that one while the
        // fixture's platform still exists.
        InputSourceService another;
        another.switchToRomanInputSourceIfNeeded();
        EXPECT_EQ(fresh.inputSource.selections, row.selected ? Sources{*row.selected} : Sources{});
        // Holds for the rows without a selection too, so a failed search still leaves something to
        // restore.
        EXPECT_EQ(another.savedInputSource(), "german");
    }
}

TEST_F(InputSourceServiceTest, WithoutARomanSourceTheFailureIsLoggedAndRestoreStillSelectsTheSaved)
{
    platform.inputSource.sources = {{"russian", false, true}, {"greek", false, true}};
    service.switchToRomanInputSourceIfNeeded();
    EXPECT_TRUE(platform.inputSource.selections.empty());
    EXPECT_EQ(service.savedInputSource(), "russian");

    service.restoreInputSourceIfNeeded();
    EXPECT_EQ(platform.inputSource.selections, Sources{"russian"});
    EXPECT_EQ(platform.logLines(), (Lines{notFound, restored}));
}

TEST_F(InputSourceServiceTest, DisabledSwitchAndRestoreDoNothing)
{
    setEnabled(false);
    service.switchToRomanInputSourceIfNeeded();
    service.restoreInputSourceIfNeeded();
    EXPECT_TRUE(platform.inputSource.selections.empty());
    // Nothing was saved either, so turning the preference on now would still leave a restore with
    // nothing to select.
    EXPECT_EQ(service.savedInputSource(), std::nullopt);
    EXPECT_TRUE(platform.logLines().empty());
}

TEST_F(InputSourceServiceTest, SwitchingTwiceSavesTheSourceCurrentAtTheSecondSwitch)
{
    service.switchToRomanInputSourceIfNeeded();
    service.switchToRomanInputSourceIfNeeded();
    // The first switch made english current, so the second saved english over russian. The restore
    // therefore selects english a third time, and russian does not come back.
    EXPECT_EQ(service.savedInputSource(), "english");

    service.restoreInputSourceIfNeeded();
    EXPECT_EQ(platform.inputSource.selections, (Sources{"english", "english", "english"}));
    EXPECT_EQ(platform.inputSource.current, "english");
    EXPECT_EQ(platform.logLines(), (Lines{switched, switched, restored}));
}

TEST_F(InputSourceServiceTest, TurnedOffWhileShownTheRestoreKeepsTheSavedSourceForLater)
{
    service.switchToRomanInputSourceIfNeeded();
    setEnabled(false);
    service.restoreInputSourceIfNeeded();
    EXPECT_EQ(platform.inputSource.selections, Sources{"english"});
    EXPECT_EQ(service.savedInputSource(), "russian");
    EXPECT_EQ(platform.logLines(), Lines{switched});

    // On again: the next switch replaces what was saved.
    setEnabled(true);
    // German differs from the old save, russian, and from the source selected before, english, so
    // the check below can only pass if a new save was made.
    platform.inputSource.current = "german";
    service.switchToRomanInputSourceIfNeeded();
    EXPECT_EQ(service.savedInputSource(), "german");
}

TEST_F(InputSourceServiceTest, WithoutACurrentSourceNothingIsSwitchedAndAnEarlierSaveStays)
{
    service.switchToRomanInputSourceIfNeeded();
    // With no current source there is nothing to save, and the second call stops without selecting
    // or logging, so russian from the first call remains.
    platform.inputSource.current = std::nullopt;
    service.switchToRomanInputSourceIfNeeded();
    EXPECT_EQ(platform.inputSource.selections, Sources{"english"});
    EXPECT_EQ(service.savedInputSource(), "russian");
    EXPECT_EQ(platform.logLines(), Lines{switched});
}

// An input method framework answers later: the switch comes with the
// answer, and a dismissal before it (the framework busy or hung) cancels it,
// leaving nothing to restore.
TEST_F(InputSourceServiceTest, TheSwitchComesWithALateAnswerAndADismissalBeforeItCancelsIt)
{
    // The fake now holds its reply until answer() is called, which lets the test put the restore
    // after the reply or before it.
    platform.inputSource.answerLater = true;
    service.switchToRomanInputSourceIfNeeded();
    EXPECT_TRUE(platform.inputSource.selections.empty());
    platform.inputSource.answer();
    EXPECT_EQ(platform.inputSource.selections, Sources{"english"});
    service.restoreInputSourceIfNeeded();
    EXPECT_EQ(platform.inputSource.selections, (Sources{"english", "russian"}));

    // Second round, with the restore ahead of the reply. The late reply selects nothing, so both
    // lists still hold just the two entries of the first round.
    service.switchToRomanInputSourceIfNeeded();
    service.restoreInputSourceIfNeeded();
    platform.inputSource.answer();
    EXPECT_EQ(platform.inputSource.selections, (Sources{"english", "russian"}));
    EXPECT_EQ(service.savedInputSource(), std::nullopt);
    EXPECT_EQ(platform.logLines(), (Lines{switched, restored}));
}

} // namespace
} // namespace wordlark
