// The paste chord through KWin's fake input, against a real headless KWin
// with the layouts "us,ru": native Qt and GTK windows paste what their
// clipboard holds whichever layout KWin has active, and keys sent once KWin
// has answered a layout switch are typed with the layout switched to.

#include "event_loop.h"
#include "fake_input_keyboard.h"
#include "fake_input_test_keyboard.h"
#include "kde_fake_input_keystroke.h"
#include "kde_keyboard_layouts.h"
#include "kde_test_main.h"
#include "keystroke_contract.h"
#include "paste_chord.h"
#include "sway_session.h"
#include "wayland_display.h"
#include "wayland_target_window.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;
using wayland::FakeInputKeyboard;
using wayland::KdeFakeInputKeystroke;
using wayland::KdeKeyboardLayouts;
using wayland::WaylandDisplay;

// KWin's fake input on KWin's layout "us"; the test types through fake
// input too, on a connection of its own.
struct KdeFakeInputKeystrokeTraits {
    static std::vector<Toolkit> toolkits() { return {Toolkit::qt, Toolkit::gtk}; }
    bool ready()
    {
        return onUs && display && keystroke.canType() && layouts.layouts() &&
               layouts.activeLayout() == 0u;
    }
    KeystrokePort& port() { return keystroke; }
    std::unique_ptr<WaylandTargetWindow> openTarget(Toolkit toolkit)
    {
        return std::make_unique<WaylandTargetWindow>(
            testKwin(), toolkit, std::string("wordlark.target.") + toolkitName(toolkit));
    }
    void type(std::string_view text) { keyboard.type(text); }
    void press(std::string_view combination) { keyboard.press(combination); }

    bool onUs = testKwin().setLayout(0);
    std::unique_ptr<WaylandDisplay> display = WaylandDisplay::connect();
    KdeKeyboardLayouts layouts{QDBusConnection::sessionBus()};
    KdeFakeInputKeystroke keystroke{*display, layouts};
    FakeInputTestKeyboard keyboard;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Kde, KeystrokeContract, KdeFakeInputKeystrokeTraits);

// KWin's own cases start as the contract's do, on "us" with fake input granted.
class KdeFakeInputKeystrokeTest : public KeystrokeContract<KdeFakeInputKeystrokeTraits> {
protected:
    // The target's own text copied, then deleted: the paste brings it back.
    void copyAndDelete(const std::string& text)
    {
        traits.type(text);
        traits.press("Ctrl+a");
        traits.press("Ctrl+c");
        traits.press("Delete");
    }

    std::unique_ptr<WaylandDisplay>& display = traits.display;
    KdeKeyboardLayouts& layouts = traits.layouts;
    KdeFakeInputKeystroke& keystroke = traits.keystroke;
};

// The contract's chords are typed on "us"; KWin's other layout types them too.
TEST_F(KdeFakeInputKeystrokeTest, TheRussianLayoutTypesEveryChord)
{
    ASSERT_TRUE(testKwin().setLayout(1));
    ASSERT_TRUE(spinUntil([&] { return layouts.activeLayout() == 1u; }));
    for (const PasteChord chord :
         {PasteChord::controlV, PasteChord::controlShiftV, PasteChord::shiftInsert})
        EXPECT_EQ(keystroke.typeableChord(chord), chord) << static_cast<int>(chord);
}

// The window copies its own text (the test's keyboard types and copies it
// while "us" is active), loses it, and gets it back from the paste typed
// while the Russian layout is active ("us" is the contract's).
TEST_F(KdeFakeInputKeystrokeTest, TheChordPastesUnderTheRussianLayout)
{
    const struct {
        Toolkit toolkit;
        std::uint32_t layout;
        PasteChord chord;
    } cases[] = {
        {Toolkit::qt, 1, PasteChord::controlV},
        {Toolkit::gtk, 1, PasteChord::controlV},
        {Toolkit::qt, 1, PasteChord::shiftInsert},
        {Toolkit::gtk, 1, PasteChord::shiftInsert},
    };
    for (const auto& [toolkit, layout, chord] : cases) {
        const std::string name = std::string(toolkitName(toolkit)) + " layout " +
                                 std::to_string(layout) + " chord " +
                                 std::to_string(static_cast<int>(chord));
        WaylandTargetWindow target(testKwin(), toolkit, "wordlark.paste");
        const std::string text = "Pasted through KWin";
        copyAndDelete(text);
        ASSERT_TRUE(waitUntil([&] { return target.text().empty(); })) << name;
        ASSERT_TRUE(testKwin().setLayout(layout)) << name;
        ASSERT_TRUE(spinUntil([&] { return layouts.activeLayout() == layout; })) << name;
        keystroke.sendPaste(chord);
        EXPECT_TRUE(waitUntil([&] {
            QCoreApplication::processEvents();
            return target.text() == text;
        })) << name
            << ": the target holds \"" << target.text() << "\"";
        ASSERT_TRUE(testKwin().setLayout(0));
        target.quit();
    }
}

// The panel puts the user's layout back as it hides, without waiting, and
// the paste's keys wait for KWin's answer to the switch: keys sent on
// Wordlark's own Wayland connection once KWin has answered are typed with the
// layout switched to. Sent without waiting they overtake the switch.
TEST_F(KdeFakeInputKeystrokeTest, KeysSentOnceKwinAnsweredASwitchTypeWithTheNewLayout)
{
    const auto letters = FakeInputKeyboard::create(*display);
    ASSERT_TRUE(letters);
    WaylandTargetWindow target(testKwin(), Toolkit::qt, "wordlark.typed");
    std::string expected;
    for (int round = 0; round < 5; ++round) {
        for (const std::uint32_t layout : {1u, 0u}) {
            layouts.setActiveLayout(layout);
            bool typed = false;
            const Subscription waiting = layouts.whenSwitched([&] {
                letters->key(KEY_A, true);
                letters->key(KEY_A, false);
                display->flush();
                typed = true;
            });
            ASSERT_TRUE(spinUntil([&] { return typed; }));
            expected += layout == 1 ? "\u0444" : "a";
        }
    }
    EXPECT_TRUE(spinUntil([&] { return target.text() == expected; }))
        << "the target holds \"" << target.text() << "\"";
    target.quit();
}

} // namespace
} // namespace wordlark::test
