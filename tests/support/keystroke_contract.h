#pragma once

// What every keystroke back-end promises, run against the real one under
// its display server, with real windows and the test's own keyboard. A test
// program includes this once and instantiates the suite with its back-end's
// traits:
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Sway, KeystrokeContract, WaylandKeystrokeTraits);
//
// A traits type types on the layout "us" and offers:
//
//   static std::vector<Toolkit> toolkits();
//                                // the kinds of target window it can open
//                                // (a type of its own, printable by
//                                // GoogleTest)
//   bool ready();                // the keystroke can type (a session the
//                                // desktop starts later may take a while)
//   KeystrokePort& port();
//   std::unique_ptr<T> openTarget(Toolkit);
//                                // a window with one text field, in front
//                                // with the keyboard; T has text()
//   void type(std::string_view text);
//   void press(std::string_view combination);
//                                // the test's keyboard, as the user types:
//                                // "Ctrl+a", "End"
//
// The back-end's quirks (other layouts, keys held by the user, a session
// that starts late) stay in its own test program.

#include "event_loop.h"
#include "keystroke_port.h"
#include "paste_chord.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wordlark::test {

template <typename Traits> class KeystrokeContract : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(spinUntil([&] { return traits.ready(); }));
    }

    // A target that has copied its own text: the paste brings it back.
    template <typename Toolkit> auto targetHolding(Toolkit toolkit, const std::string& text)
    {
        auto target = traits.openTarget(toolkit);
        traits.type(text);
        traits.press("Ctrl+a");
        traits.press("Ctrl+c");
        traits.press("End");
        EXPECT_TRUE(spinUntil([&] { return target->text() == text; }))
            << testing::PrintToString(toolkit) << ": the target holds \"" << target->text() << "\"";
        return target;
    }

    Traits traits;
};

TYPED_TEST_SUITE_P(KeystrokeContract);

TYPED_TEST_P(KeystrokeContract, EveryChordIsTypeableOnALatinLayout)
{
    for (const PasteChord chord :
         {PasteChord::controlV, PasteChord::controlShiftV, PasteChord::shiftInsert})
        EXPECT_EQ(this->traits.port().typeableChord(chord), chord) << static_cast<int>(chord);
}

// Text fields paste on Ctrl+V and on Shift+Insert; Ctrl+Shift+V, the
// terminals' chord, pastes nothing there. A plain key typed after each chord
// types itself: no modifier of the chord was left down. (The key waits for
// the paste to land: a window may read the clipboard after later keys.)
TYPED_TEST_P(KeystrokeContract, EachChordArrivesOnceAndLetsEveryModifierGo)
{
    const struct {
        PasteChord chord;
        const char* name;
        bool pastes;
    } chords[] = {
        {PasteChord::controlV, "Ctrl+V", true},
        {PasteChord::shiftInsert, "Shift+Insert", true},
        {PasteChord::controlShiftV, "Ctrl+Shift+V", false},
    };
    for (const auto toolkit : TypeParam::toolkits()) {
        const auto target = this->targetHolding(toolkit, "abc");
        std::string expected = "abc";
        const auto becomes = [&](const char* name) {
            EXPECT_TRUE(spinUntil([&] { return target->text() == expected; }))
                << testing::PrintToString(toolkit) << ", " << name << ": the target holds \""
                << target->text() << "\", not \"" << expected << "\"";
        };
        for (const auto& [chord, name, pastes] : chords) {
            this->traits.port().sendPaste(chord);
            if (pastes) {
                expected += "abc";
                becomes(name);
            }
            this->traits.type("x");
            expected += "x";
            becomes(name);
        }
    }
}

// As Wordlark pastes over its life: every paste arrives, and only once.
TYPED_TEST_P(KeystrokeContract, PastesInARowArriveOneEach)
{
    const auto target = this->targetHolding(TypeParam::toolkits().front(), "ab");
    std::string expected = "ab";
    for (int paste = 0; paste < 10; ++paste) {
        this->traits.port().sendPaste(PasteChord::controlV);
        expected += "ab";
        ASSERT_TRUE(spinUntil([&] { return target->text() == expected; }))
            << "paste " << paste << ": the target holds \"" << target->text() << "\"";
    }
    // Each paste is seen alone before the next is sent; after the last, a
    // plain key stands in for the next.
    this->traits.type("x");
    EXPECT_TRUE(spinUntil([&] { return target->text() == expected + "x"; }))
        << "the target holds \"" << target->text() << "\"";
}

REGISTER_TYPED_TEST_SUITE_P(KeystrokeContract, EveryChordIsTypeableOnALatinLayout,
                            EachChordArrivesOnceAndLetsEveryModifierGo, PastesInARowArriveOneEach);

} // namespace wordlark::test
