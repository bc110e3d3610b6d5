// The paste chord through KWin's fake input, against a real headless KWin
// with the layouts "us,ru": native Qt and GTK windows paste what their
// clipboard holds whichever layout KWin has active.

#include "fake_input_test_keyboard.h"
#include "kde_fake_input_keystroke.h"
#include "kde_test_main.h"
#include "paste_chord.h"
#include "sway_session.h"
#include "wayland_display.h"
#include "wayland_target_window.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <gtest/gtest.h>
#include <memory>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;
using wayland::KdeFakeInputKeystroke;
using wayland::WaylandDisplay;

class KdeFakeInputKeystrokeTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testKwin().setLayout(0));
        ASSERT_TRUE(display);
        ASSERT_TRUE(keystroke.canType());
    }

    std::unique_ptr<WaylandDisplay> display = WaylandDisplay::connect();
    KdeFakeInputKeystroke keystroke{*display, QDBusConnection::sessionBus()};
};

TEST_F(KdeFakeInputKeystrokeTest, EveryLayoutTypesEveryChord)
{
    EXPECT_EQ(keystroke.typeableChord(PasteChord::controlV), PasteChord::controlV);
    EXPECT_EQ(keystroke.typeableChord(PasteChord::shiftInsert), PasteChord::shiftInsert);
    ASSERT_TRUE(testKwin().setLayout(1));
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
        keyboard.type(text);
        keyboard.press("Ctrl+a");
        keyboard.press("Ctrl+c");
        keyboard.press("Delete");
        ASSERT_TRUE(waitUntil([&] { return target.text().empty(); })) << name;
        ASSERT_TRUE(testKwin().setLayout(layout)) << name;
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

} // namespace
} // namespace wordlark::test
