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

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;
using wayland::FakeInputKeyboard;
using wayland::KdeFakeInputKeystroke;
using wayland::KdeKeyboardLayouts;
using wayland::WaylandDisplay;

class KdeFakeInputKeystrokeTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testKwin().setLayout(0));
        ASSERT_TRUE(display);
        ASSERT_TRUE(keystroke.canType());
        ASSERT_TRUE(spinUntil([&] { return layouts.layouts() && layouts.activeLayout() == 0u; }))
            << "KWin's layouts were never told";
    }

    // The target's own text copied, then deleted: the paste brings it back.
    static void copyAndDelete(FakeInputTestKeyboard& keyboard, const std::string& text)
    {
        keyboard.type(text);
        keyboard.press("Ctrl+a");
        keyboard.press("Ctrl+c");
        keyboard.press("Delete");
    }

    std::unique_ptr<WaylandDisplay> display = WaylandDisplay::connect();
    KdeKeyboardLayouts layouts{QDBusConnection::sessionBus()};
    KdeFakeInputKeystroke keystroke{*display, layouts};
};

TEST_F(KdeFakeInputKeystrokeTest, EveryLayoutTypesEveryChord)
{
    EXPECT_EQ(keystroke.typeableChord(PasteChord::controlV), PasteChord::controlV);
    EXPECT_EQ(keystroke.typeableChord(PasteChord::shiftInsert), PasteChord::shiftInsert);
    ASSERT_TRUE(testKwin().setLayout(1));
    ASSERT_TRUE(spinUntil([&] { return layouts.activeLayout() == 1u; }));
    EXPECT_EQ(keystroke.typeableChord(PasteChord::controlV), PasteChord::controlV);
}

// The window copies its own text (the test's keyboard types and copies it
// while "us" is active), loses it, and gets it back from the paste.
TEST_F(KdeFakeInputKeystrokeTest, TheChordPastesUnderEitherLayout)
{
    const struct {
        Toolkit toolkit;
        std::uint32_t layout;
        PasteChord chord;
    } cases[] = {
        {Toolkit::qt, 0, PasteChord::controlV},    {Toolkit::qt, 1, PasteChord::controlV},
        {Toolkit::gtk, 0, PasteChord::controlV},   {Toolkit::gtk, 1, PasteChord::controlV},
        {Toolkit::qt, 1, PasteChord::shiftInsert}, {Toolkit::gtk, 1, PasteChord::shiftInsert},
    };
    FakeInputTestKeyboard keyboard;
    for (const auto& [toolkit, layout, chord] : cases) {
        const std::string name = std::string(toolkitName(toolkit)) + " layout " +
                                 std::to_string(layout) + " chord " +
                                 std::to_string(static_cast<int>(chord));
        WaylandTargetWindow target(testKwin(), toolkit, "wordlark.paste");
        const std::string text = "Pasted through KWin";
        copyAndDelete(keyboard, text);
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
