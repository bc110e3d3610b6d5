#include "child_process.h"
#include "event_loop.h"
#include "fake_platform.h"
#include "input_source_contract.h"
#include "input_source_service.h"
#include "keyboard_layout.h"
#include "preference_keys.h"
#include "qt_display.h"
#include "target_window_process.h"
#include "x11_input_source.h"
#include "xcb_reply.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <xcb/xtest.h>
// xcb/xkb.h names a struct member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace wordlark::x11 {
namespace {

using Sources = std::vector<InputSourcePort::SourceId>;
using Lines = std::vector<std::string>;

xcb_connection_t* qtConnection()
{
    return test::qtDisplay().connection();
}

// Types the key at the A position into a fresh window and returns what came out.
std::string typeAtThePositionOfA()
{
    test::TargetWindowProcess target("TypingTarget");
    EXPECT_EQ(
        test::runCommand({"xdotool", "windowactivate", "--sync", std::to_string(target.windowId())})
            .exitCode,
        0);
    // Straight through XTEST: xdotool would lock a group of its own choice
    // while it types.
    xcb_connection_t* connection = qtConnection();
    constexpr xcb_keycode_t keyA = 38;
    xcb_test_fake_input(connection, XCB_KEY_PRESS, keyA, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0,
                        0);
    xcb_test_fake_input(connection, XCB_KEY_RELEASE, keyA, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0,
                        0);
    xcb_flush(connection);
    test::spinUntil([&] { return !target.text().empty(); });
    return target.text();
}

// The keyboard groups "us,ru" of the test's X server; the group the keyboard
// is on is read from the letter the A key types.
struct X11InputSourceTraits {
    // Locks the group from the test's own connection, as another program would.
    bool switchElsewhere(const InputSourcePort::SourceId& id)
    {
        xcb_connection_t* connection = qtConnection();
        const XcbReply<xcb_generic_error_t> error(xcb_request_check(
            connection, xcb_xkb_latch_lock_state_checked(
                            connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1,
                            id == latin ? XCB_XKB_GROUP_1 : XCB_XKB_GROUP_2, 0, 0, 0)));
        return error == nullptr;
    }
    InputSourcePort& port() { return source; }
    std::optional<InputSourcePort::SourceId> keyboardSource()
    {
        const std::string typed = typeAtThePositionOfA();
        if (typed == "a")
            return latin;
        if (typed == "ф")
            return other;
        return std::nullopt;
    }
    // Indexes out of range or of the other group, names of no group.
    static Sources strayIds()
    {
        return {"1",         ":English (US)",       "x:Russian", "-1:Russian", "2:Russian",
                "0:Russian", "99999999999:Russian", "0:",        "1:Russian ", "1:English (US)"};
    }

    test::KeyboardLayout layout{"us,ru"};
    X11InputSource source{test::qtDisplay()};
    const InputSourcePort::SourceId latin = "0:English (US)";
    const InputSourcePort::SourceId other = "1:Russian";
};

} // namespace
} // namespace wordlark::x11

namespace wordlark::test {
INSTANTIATE_TYPED_TEST_SUITE_P(X11, InputSourceContract, x11::X11InputSourceTraits);
} // namespace wordlark::test

namespace wordlark::x11 {
namespace {

constexpr const char* russian = "0:Russian";
constexpr const char* english = "1:English (US)";

struct LayoutCase {
    const char* layouts;
    const char* variants;
    Sources sources;
    std::vector<bool> asciiCapable;
};

void PrintTo(const LayoutCase& row, std::ostream* out)
{
    *out << row.layouts << "(" << row.variants << ")";
}

class X11InputSourceLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(X11InputSourceLayoutTest, ListsTheGroupsInOrderAndTellsWhichTypeLatinLetters)
{
    const LayoutCase& row = GetParam();
    test::KeyboardLayout layout(row.layouts, row.variants);
    X11InputSource inputSource(test::qtDisplay());

    ASSERT_EQ(inputSource.enabledSources(), row.sources);
    for (std::size_t i = 0; i < row.sources.size(); ++i) {
        EXPECT_EQ(inputSource.isAsciiCapable(row.sources[i]), row.asciiCapable[i])
            << row.sources[i];
        EXPECT_TRUE(inputSource.isSelectCapable(row.sources[i])) << row.sources[i];
    }
}

// "us,ru" is the contract's.
INSTANTIATE_TEST_SUITE_P(
    Layouts, X11InputSourceLayoutTest,
    testing::Values(LayoutCase{"ru,us", "", {russian, english}, {false, true}},
                    // Letters moved about (AZERTY, QWERTZ) or to other rows (Dvorak) still count.
                    LayoutCase{
                        "fr,de,gr", "", {"0:French", "1:German", "2:Greek"}, {true, true, false}},
                    LayoutCase{"us", "dvorak", {"0:English (Dvorak)"}, {true}},
                    LayoutCase{"il,ua", "", {"0:Hebrew", "1:Ukrainian"}, {false, false}}));

// The contract selects these ids; here the questions about them are asked.
TEST(X11InputSourceTest, IdsThatNameNoGroupOfTheKeymapNowAreNeitherLatinNorSelectable)
{
    test::KeyboardLayout layout("us,ru");
    X11InputSource inputSource(test::qtDisplay());
    for (const std::string& id : X11InputSourceTraits::strayIds()) {
        EXPECT_FALSE(inputSource.isSelectCapable(id)) << id;
        EXPECT_FALSE(inputSource.isAsciiCapable(id)) << id;
    }
}

TEST(X11InputSourceTest, AnIdFromBeforeAKeymapChangeSelectsNothingWhenItsGroupChanged)
{
    test::KeyboardLayout layout("ru,us");
    X11InputSource inputSource(test::qtDisplay());
    inputSource.select(english);

    // The group is gone.
    test::KeyboardLayout::set("ru");
    inputSource.select(english);
    EXPECT_EQ(inputSource.currentSource(), "0:Russian");

    // The group is there but holds another layout now.
    test::KeyboardLayout::set("us,ru");
    inputSource.select("0:English (US)");
    inputSource.select(english);
    EXPECT_EQ(inputSource.currentSource(), "0:English (US)");
}

// The service over the real keyboard groups, with its log in a temporary home.
class InputSourceServiceOnX11Test : public testing::Test {
protected:
    InputSourceServiceOnX11Test()
    {
        platform.enableLogging();
        inputSource.select(russian);
    }

    test::KeyboardLayout layout{"ru,us"};
    test::FakePlatform platform;
    X11InputSource inputSource{test::qtDisplay()};
    Platform::Installation realInputSource{[this] {
        PlatformPorts ports{.preferences = &platform.preferences,
                            .clipboard = &platform.clipboard,
                            .accessibility = &platform.accessibility,
                            .workspace = &platform.workspace,
                            .keystroke = &platform.keystroke,
                            .mainQueue = &platform.mainQueue,
                            .fileOpener = &platform.fileOpener,
                            .inputSource = &inputSource};
        return ports;
    }()};
    InputSourceService service;
};

TEST_F(InputSourceServiceOnX11Test, DisabledNothingIsSelectedOrLogged)
{
    platform.preferences.setBool(PreferenceKeys::switchToRomanInputSource, false);
    service.switchToRomanInputSourceIfNeeded();
    EXPECT_EQ(inputSource.currentSource(), russian);
    service.restoreInputSourceIfNeeded();
    EXPECT_EQ(inputSource.currentSource(), russian);
    EXPECT_TRUE(platform.logLines().empty());
}

TEST_F(InputSourceServiceOnX11Test, WithoutALatinGroupTheFailureIsLoggedAndRestoreStillLogs)
{
    test::KeyboardLayout::set("ru");
    service.switchToRomanInputSourceIfNeeded();
    EXPECT_EQ(inputSource.currentSource(), "0:Russian");
    service.restoreInputSourceIfNeeded();
    EXPECT_EQ(inputSource.currentSource(), "0:Russian");
    EXPECT_EQ(platform.logLines(),
              (Lines{"input source switch failed: roman input source not found",
                     "input source restored"}));
}

TEST_F(InputSourceServiceOnX11Test, SwitchingTwiceSavesTheLatinGroup)
{
    service.switchToRomanInputSourceIfNeeded();
    service.switchToRomanInputSourceIfNeeded();
    EXPECT_EQ(service.savedInputSource(), english);
    service.restoreInputSourceIfNeeded();
    EXPECT_EQ(inputSource.currentSource(), english);
}

TEST_F(InputSourceServiceOnX11Test, AKeymapChangeWhileASourceIsSavedSelectsNothingElse)
{
    service.switchToRomanInputSourceIfNeeded();
    ASSERT_EQ(service.savedInputSource(), russian);
    // Group 0 is English now; the locked group 1 is Russian.
    test::KeyboardLayout::set("us,ru");

    service.restoreInputSourceIfNeeded();
    EXPECT_EQ(inputSource.currentSource(), "1:Russian");
    EXPECT_EQ(service.savedInputSource(), std::nullopt);
    EXPECT_EQ(platform.logLines().back(), "input source restored");
}

} // namespace
} // namespace wordlark::x11
