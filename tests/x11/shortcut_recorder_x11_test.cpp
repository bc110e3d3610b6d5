/*
 * Real key presses, sent by xdotool through the X server, drive the shortcut recorder while a
 * focused Qt window notes what still reaches it. The fixture installs the X11 key monitor and
 * in-memory preferences as the platform, then creates the model that records through them. Each
 * test starts the model, types, and compares the stored shortcut, the change notifications and the
 * keys the window saw. A closing Shift_R marks the end of the typed keys, so checks for absent
 * keys need no fixed delay.
 */
#include "in_memory_preferences.h"
#include "keyboard_layout.h"
#include "platform.h"
#include "shortcut_recorder_model.h"
#include "shortcut_store.h"
#include "x11_key_monitor.h"
#include "x11_test_tools.h"

#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wordlark {
namespace {

using test::runTool;
using test::spinUntil;

constexpr quint32 shiftRightScanCode = 62; // Shift_R in Xvfb's evdev keymap

// A focused window of our own that notes every key press Qt hands it.
class KeyWindow final : public QWidget {
public:
    // The scan code is kept as well because Qt reports Key_Shift for both Shift keys, and only the
    // code singles out Shift_R.
    struct Press {
        int key;
        quint32 scanCode;
    };
    std::vector<Press> presses;

    // Keys other than modifier keys that reached the window.
    std::vector<int> ordinaryKeys() const
    {
        static const std::vector<int> modifiers = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt,
                                                   Qt::Key_Meta,  Qt::Key_Super_L, Qt::Key_Super_R,
                                                   Qt::Key_AltGr, Qt::Key_CapsLock};
        std::vector<int> keys;
        for (const Press& press : presses) {
            if (std::find(modifiers.begin(), modifiers.end(), press.key) == modifiers.end())
                keys.push_back(press.key);
        }
        return keys;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        presses.push_back({event->key(), event->nativeScanCode()});
    }
};

class ShortcutRecorderX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // Stored before the observer is added, so the count of notifications starts at 0 in every
        // test.
        ShortcutStore().setShortcut({11, 0x1000, "Ctrl + B"});
        m_didChange = ShortcutStore::shortcutDidChange().add([this] { ++notifications; });
        window.resize(240, 120);
        // xdotool types into whichever window has the focus, so without activation the presses
        // would go elsewhere.
        ASSERT_TRUE(test::showAndActivate(window));
        model = ShortcutRecorderModel::create();
    }

    // The layout belongs to the X server and outlives a test; the last recorded row leaves it on
    // "ru".
    void TearDown() override { test::KeyboardLayout::set("us"); }

    // Types the keys into the window, then Shift_R, which is no key-down for
    // the monitor and so always reaches the window; returns once it has, so
    // every key before it has been seen.
    void type(const std::vector<std::string>& keys)
    {
        std::vector<std::string> argv{"xdotool"};
        for (const auto& key : keys)
            argv.insert(argv.end(), {"key", key});
        argv.insert(argv.end(), {"key", "Shift_R"});
        // Earlier Shift_R presses may still be in the list, so the wait is for a higher count, not
        // for the first one.
        const auto shiftsBefore = shiftRightPresses();
        runTool(argv);
        ASSERT_TRUE(spinUntil([&] { return shiftRightPresses() > shiftsBefore; }));
    }

    long shiftRightPresses() const
    {
        return std::count_if(window.presses.begin(), window.presses.end(), [](const auto& press) {
            return press.scanCode == shiftRightScanCode;
        });
    }

    InMemoryPreferences preferences;
    x11::X11KeyMonitor keyMonitor{test::qtDisplay()};
    // Holds pointers to the two members above, so it must be declared after them and is destroyed
    // before them.
    Platform::Installation installation{
        PlatformPorts{.preferences = &preferences, .keyMonitor = &keyMonitor}};
    KeyWindow window;
    std::shared_ptr<ShortcutRecorderModel> model;
    int notifications = 0;

private:
    Subscription m_didChange;
};

TEST_F(ShortcutRecorderX11Test, RecordsRealKeyPressesByPosition)
{
    struct Case {
        std::string layout;
        std::string keys;
        ShortcutOption expected;
    };
    // The code follows the position and the name follows the layout: Cyrillic ze sits where "us"
    // has P, so both rows store 35. The modifier bits add up: Ctrl 0x1000, Alt 0x0800, Shift
    // 0x0200 and Super 0x0100 make 0x1B00.
    const std::vector<Case> cases = {
        {"us", "super+alt+p", {35, 0x0900, "Alt + Super + P"}},
        {"us", "shift+a", {0, 0x0200, "Shift + A"}},
        {"us", "ctrl+alt+shift+super+k", {40, 0x1B00, "Ctrl + Alt + Shift + Super + K"}},
        {"us", "ctrl+space", {49, 0x1000, "Ctrl +  "}},
        {"us", "super+F5", {0x60, 0x0100, "Super + Key 96"}},
        {"us", "ctrl+Return", {36, 0x1000, "Ctrl + Key 36"}},
        {"us", "alt+KP_Add", {0x45, 0x0800, "Alt + +"}},
        {"de", "super+y", {6, 0x0100, "Super + Y"}},
        {"ru", "super+alt+Cyrillic_ze", {35, 0x0900, "Alt + Super + З"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.layout + " " + row.keys);
        test::KeyboardLayout::set(row.layout);
        window.presses.clear();
        // The counter runs on across the rows, so each one checks for a step of one.
        const int notificationsBefore = notifications;

        model->start();
        type({row.keys});

        EXPECT_EQ(ShortcutStore().shortcut(), row.expected);
        EXPECT_EQ(notifications, notificationsBefore + 1);
        EXPECT_EQ(model->shortcutName(), row.expected.name);
        EXPECT_FALSE(model->isRecording());
        EXPECT_EQ(window.ordinaryKeys(), std::vector<int>{}) << "the press reached the window";
    }
}

TEST_F(ShortcutRecorderX11Test, PressesThatCannotBeAShortcutAreSwallowedWhileRecording)
{
    // Caps_Lock is pressed twice so that the lock is off again afterwards.
    model->start();
    // A plain letter, a letter with only Caps Lock, and Print, whose position
    // has no virtual key code.
    type({"a", "Caps_Lock", "a", "Caps_Lock", "super+Print"});
    EXPECT_TRUE(model->isRecording());
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(window.ordinaryKeys(), std::vector<int>{});

    model->stop();
    // The same letter now arrives, which shows that the empty list above came from the recording
    // and not from lost input.
    type({"a"});
    EXPECT_EQ(window.ordinaryKeys(), std::vector<int>{Qt::Key_A});
}

TEST_F(ShortcutRecorderX11Test, EscapeStopsWithoutStoringWithOrWithoutModifiers)
{
    // Escape cancels even with Super held, a combination that would otherwise have the modifier a
    // shortcut needs.
    for (const std::string keys : {"super+Escape", "Escape"}) {
        SCOPED_TRACE(keys);
        model->start();
        type({keys});
        EXPECT_FALSE(model->isRecording());
        EXPECT_EQ(notifications, 0);
        EXPECT_EQ(model->shortcutName(), "Ctrl + B");
        EXPECT_EQ(ShortcutStore().shortcut(), (ShortcutOption{11, 0x1000, "Ctrl + B"}));
        EXPECT_EQ(window.ordinaryKeys(), std::vector<int>{});
    }
}

TEST_F(ShortcutRecorderX11Test, StartingTwiceLeavesOneMonitorThatGoesWithTheRecording)
{
    model->start();
    // A second monitor left behind would outlast the recording and swallow the "a" typed below.
    model->start();
    type({"super+alt+p"});
    EXPECT_EQ(notifications, 1);
    EXPECT_FALSE(model->isRecording());

    // No monitor is left to catch this one.
    type({"a"});
    EXPECT_EQ(window.ordinaryKeys(), std::vector<int>{Qt::Key_A});
    EXPECT_EQ(notifications, 1);
}

} // namespace
} // namespace wordlark
