#include "app_controller.h"
#include "hot_key_service.h"
#include "in_memory_preferences.h"
#include "keyboard_layout.h"
#include "platform.h"
#include "qt_display.h"
#include "qt_main_queue.h"
#include "shortcut_store.h"
#include "temporary_folder.h"
#include "x11_hot_key.h"
#include "x11_test_main.h"
#include "x11_test_tools.h"
#include "x11_workspace.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <xcb/xcb.h>
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace wordlark {
namespace {

using test::runTool;
using test::spinUntil;

constexpr std::uint32_t command = 0x0100;
constexpr std::uint32_t shift = 0x0200;
constexpr std::uint32_t option = 0x0800;
constexpr std::uint32_t control = 0x1000;

// X key codes of Xvfb's evdev keymap.
constexpr xcb_keycode_t keyP = 33;
constexpr xcb_keycode_t keyQ = 24;
constexpr std::uint16_t superAlt = XCB_MOD_MASK_4 | XCB_MOD_MASK_1;

// A second X client, to hold combinations Wordlark then cannot have and to
// see which ones Wordlark holds.
class OtherClient {
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    // True when the server grants the grab, that is when no other client has it.
    bool grab(xcb_keycode_t keycode, std::uint16_t modifiers)
    {
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }
    void ungrab(xcb_keycode_t keycode, std::uint16_t modifiers)
    {
        xcb_ungrab_key(m_connection, keycode, m_root, modifiers);
        xcb_aux_sync();
    }
    // Whether some other client (Wordlark) holds the combination.
    bool heldElsewhere(xcb_keycode_t keycode, std::uint16_t modifiers)
    {
        if (!grab(keycode, modifiers))
            return true;
        ungrab(keycode, modifiers);
        return false;
    }

private:
    void xcb_aux_sync()
    {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

// Counts the key presses of one key that reach Wordlark on the root window,
// auto-repeats included.
class RootPressCounter final : public QAbstractNativeEventFilter {
public:
    explicit RootPressCounter(xcb_keycode_t keycode) : m_keycode(keycode)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~RootPressCounter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) == XCB_KEY_PRESS &&
            static_cast<const xcb_key_press_event_t*>(message)->detail == m_keycode)
            ++presses;
        return false;
    }

    int presses = 0;

private:
    xcb_keycode_t m_keycode;
};

class HotKeyTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto sentinel = sentinelPort.registerNow(0x6F, control | shift, // F12
                                                 [this] { ++sentinelPresses; });
        ASSERT_TRUE(std::holds_alternative<Subscription>(sentinel));
        m_sentinel = std::move(std::get<Subscription>(sentinel));
        service->onPressed = [this] {
            ++presses;
        };
    }

    void TearDown() override { test::KeyboardLayout::set("us"); }

    // Presses the keys with xdotool, then Control+Shift+F12, and returns once
    // that last press has reached Wordlark and the tasks queued before it
    // have run: the X server delivers events in order.
    void press(const std::vector<std::string>& keys)
    {
        std::vector<std::string> commands;
        for (const auto& key : keys) {
            commands.push_back("key");
            commands.push_back(key);
        }
        runXdotool(commands);
    }

    // Runs xdotool's commands, then presses Control+Shift+F12 as above.
    void runXdotool(const std::vector<std::string>& commands)
    {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), commands.begin(), commands.end());
        argv.insert(argv.end(), {"key", "ctrl+shift+F12"});
        const int before = sentinelPresses;
        runTool(argv);
        ASSERT_TRUE(spinUntil([&] { return sentinelPresses > before; }));
        QCoreApplication::sendPostedEvents();
    }

    InMemoryPreferences preferences;
    QtMainQueue mainQueue;
    x11::X11Workspace workspace{test::qtDisplay()};
    x11::X11HotKey hotKey{test::qtDisplay()};
    Platform::Installation installation{PlatformPorts{.preferences = &preferences,
                                                      .workspace = &workspace,
                                                      .mainQueue = &mainQueue,
                                                      .hotKey = &hotKey}};
    x11::X11HotKey sentinelPort{test::qtDisplay()};
    int sentinelPresses = 0;
    std::shared_ptr<HotKeyService> service = HotKeyService::create();
    int presses = 0;

private:
    Subscription m_sentinel;
};

TEST_F(HotKeyTest, APressRunsOnPressedOnceAfterThePlatformsHandlerReturned)
{
    std::vector<int> seenInDispatch;
    const auto witness =
        hotKey.registerNow(35, command | option, [&] { seenInDispatch.push_back(presses); });
    service->registerShortcut({35, command | option, "Super + Alt + P"});

    press({"super+alt+p"});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(seenInDispatch, std::vector<int>{0}) << "onPressed ran inside the event handler";

    press({"super+alt+p", "super+alt+p"});
    EXPECT_EQ(presses, 3);
}

TEST_F(HotKeyTest, LockModifiersDoNotMatter)
{
    service->registerShortcut({35, command | option, "Super + Alt + P"});
    for (const std::vector<std::string>& locks :
         {std::vector<std::string>{"Num_Lock"}, {"Caps_Lock"}, {"Num_Lock", "Caps_Lock"}}) {
        SCOPED_TRACE(locks.front() + (locks.size() > 1 ? " and " + locks.back() : ""));
        presses = 0;
        std::vector<std::string> keys = locks;
        keys.push_back("super+alt+p");
        keys.insert(keys.end(), locks.begin(), locks.end()); // and off again
        press(keys);
        EXPECT_EQ(presses, 1);
    }
}

// Asks the server to report auto-repeat on Qt's connection as presses only
// (detectable) or as release and press pairs (the default).
void setDetectableAutoRepeat(bool detectable)
{
    xcb_connection_t* connection = test::qtDisplay().connection();
    std::free(xcb_xkb_per_client_flags_reply(
        connection,
        xcb_xkb_per_client_flags(
            connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
            detectable ? XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT : 0, 0, 0, 0),
        nullptr));
}

TEST_F(HotKeyTest, HoldingTheKeyIsOnePressWhateverTheServerRepeats)
{
    service->registerShortcut({35, command | option, "Super + Alt + P"});
    for (const bool detectable : {false, true}) {
        SCOPED_TRACE(detectable ? "repeats as presses only" : "repeats as release and press");
        setDetectableAutoRepeat(detectable);
        presses = 0;
        RootPressCounter raw(keyP);
        runXdotool({"keydown", "super+alt+p", "sleep", "1.5", "keyup", "p", "keyup", "alt", "keyup",
                    "super"});

        EXPECT_GT(raw.presses, 1) << "the server did not repeat the key; the test shows nothing";
        EXPECT_EQ(presses, 1);
    }
    setDetectableAutoRepeat(false);
}

// The server reports a keymap change each time typing moves to another
// keyboard, XTEST's too. A grab made again for it would leave a moment in
// which the hot key goes to the window in front: a change that moves nothing
// leaves the grab alone, a key held through it included.
TEST_F(HotKeyTest, AKeymapChangeThatMovesNothingLeavesTheGrabAsItIs)
{
    service->registerShortcut({35, command | option, "Super + Alt + P"});
    setDetectableAutoRepeat(true);
    RootPressCounter raw(keyP);
    runTool({"xdotool", "keydown", "super+alt+p"});
    ASSERT_TRUE(spinUntil([&] { return presses == 1; }));

    test::KeyboardLayout::set("us");
    QCoreApplication::sendPostedEvents();
    // The server repeats the held key.
    const int pressesSoFar = raw.presses;
    EXPECT_TRUE(spinUntil([&] { return raw.presses > pressesSoFar; }));
    runXdotool({"keyup", "p", "keyup", "alt", "keyup", "super"});
    setDetectableAutoRepeat(false);
    EXPECT_EQ(presses, 1);

    press({"super+alt+p"});
    EXPECT_EQ(presses, 2);
}

TEST_F(HotKeyTest, ReRegisteringSilencesTheOldCombinationAndArmsTheNewOne)
{
    service->registerShortcut({35, command | option, "Super + Alt + P"});
    service->registerShortcut({40, control | shift, "Ctrl + Shift + K"});

    press({"super+alt+p"});
    EXPECT_EQ(presses, 0);
    press({"ctrl+shift+k"});
    EXPECT_EQ(presses, 1);
}

TEST_F(HotKeyTest, ACombinationAnotherClientHoldsIsRefusedWholly)
{
    // The other client holds only the CapsLock variant; Wordlark would get the
    // plain one first and must give it back.
    OtherClient other;
    constexpr xcb_keycode_t keyG = 42;
    constexpr std::uint16_t controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    ASSERT_TRUE(other.grab(keyG, controlAlt | XCB_MOD_MASK_LOCK));

    service->registerShortcut({5, control | option, "Ctrl + Alt + G"});
    EXPECT_EQ(service->refusal(), HotKeyRefusal::heldByAnotherProgram);
    press({"ctrl+alt+g"});
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(other.grab(keyG, controlAlt)) << "half a grab was left behind";
    EXPECT_TRUE(other.grab(keyG, controlAlt | XCB_MOD_MASK_2));

    // Nothing else is held either, and the next registration works.
    EXPECT_FALSE(other.heldElsewhere(keyP, superAlt));
    service->registerShortcut({35, command | option, "Super + Alt + P"});
    press({"super+alt+p"});
    EXPECT_EQ(presses, 1);
}

TEST_F(HotKeyTest, AKeyWithoutPositionIsRefusedAndNeverGrabbedAsAnyKey)
{
    for (const std::uint32_t keyCode : {0x37u /* the Command key itself */, 0x34u, 70000u}) {
        SCOPED_TRACE(keyCode);
        service->registerShortcut({keyCode, command | option, "Super + Alt + ?"});
        EXPECT_EQ(service->refusal(), HotKeyRefusal::keyNotInKeymap);
        OtherClient other;
        EXPECT_FALSE(other.heldElsewhere(keyQ, superAlt));
        EXPECT_FALSE(other.heldElsewhere(keyP, superAlt));
    }
    press({"super+alt+q"});
    EXPECT_EQ(presses, 0);
}

TEST_F(HotKeyTest, TheHotKeyKeepsItsPositionThroughLayoutChanges)
{
    service->registerShortcut({35, command | option, "Super + Alt + P"});
    struct Case {
        std::string layout;
        std::string keyAtP;
    };
    for (const Case& row :
         std::vector<Case>{{"de", "p"}, {"ru", "Cyrillic_ze"}, {"us,ru", "p"}, {"us", "p"}}) {
        SCOPED_TRACE(row.layout);
        test::KeyboardLayout::set(row.layout);
        presses = 0;
        press({"super+alt+" + row.keyAtP});
        EXPECT_EQ(presses, 1);
    }
}

TEST_F(HotKeyTest, TheKeyIsFoundByPositionNotByLetter)
{
    test::KeyboardLayout::set("de");
    // The Z position, which types y in German.
    service->registerShortcut({6, command | option, "Super + Alt + Z"});
    press({"super+alt+z"});
    EXPECT_EQ(presses, 0);
    press({"super+alt+y"});
    EXPECT_EQ(presses, 1);
}

TEST_F(HotKeyTest, TheGrabFollowsAModifierMappingChange)
{
    service->registerShortcut({35, command | option, "Super + Alt + P"});
    OtherClient other;
    ASSERT_TRUE(other.heldElsewhere(keyP, superAlt));

    const test::TemporaryFolder folder;
    test::moveSuperToMod3(folder.path(), test::testXServer().display());
    // Super now sets Mod3: the grab must move there once the change is seen.
    ASSERT_TRUE(
        spinUntil([&] { return other.heldElsewhere(keyP, XCB_MOD_MASK_3 | XCB_MOD_MASK_1); }));
    EXPECT_FALSE(other.heldElsewhere(keyP, superAlt));
    press({"super+alt+p"});
    EXPECT_EQ(presses, 1);
}

// The refusal travels to the application's rules with its reason, and the
// next free combination clears it.
TEST_F(HotKeyTest, TheControllerLearnsWhyTheStoredShortcutWasRefused)
{
    OtherClient other;
    ASSERT_TRUE(other.grab(keyP, superAlt));
    const auto controller = AppController::create({});
    controller->applicationDidFinishLaunching();
    EXPECT_EQ(controller->hotKeyRefusal(), HotKeyRefusal::heldByAnotherProgram);

    other.ungrab(keyP, superAlt);
    ShortcutStore().setShortcut({35, command | option, "Super + Alt + P"});
    EXPECT_FALSE(controller->hotKeyRefusal());
    EXPECT_TRUE(other.heldElsewhere(keyP, superAlt));
}

TEST_F(HotKeyTest, DestroyingTheServiceReleasesTheGrab)
{
    service->registerShortcut({35, command | option, "Super + Alt + P"});
    OtherClient other;
    ASSERT_TRUE(other.heldElsewhere(keyP, superAlt));

    service.reset();
    EXPECT_FALSE(other.heldElsewhere(keyP, superAlt));
    EXPECT_FALSE(other.heldElsewhere(keyP, superAlt | XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK));
    press({"super+alt+p"});
    EXPECT_EQ(presses, 0);
}

} // namespace
} // namespace wordlark
