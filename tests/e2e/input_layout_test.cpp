// The keyboard group while the panel is open: a user with a Russian layout
// in front types Latin keywords, and gets the Russian layout back after.

#include "event_loop.h"
#include "keyboard_layout.h"
#include "qt_display.h"
#include "target_window_process.h"
#include "wordlark_program.h"
#include "x11_input_source.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <sys/wait.h>
#include <xcb/xtest.h>

namespace wordlark::test {
namespace {

constexpr const char* russian = "0:Russian";
constexpr const char* english = "1:English (US)";

// Key positions (evdev key codes) of the keys pressed here.
constexpr xcb_keycode_t superKey = 133;
constexpr xcb_keycode_t altKey = 64;
constexpr xcb_keycode_t keyP = 33;
constexpr xcb_keycode_t keyG = 42;
constexpr xcb_keycode_t keyR = 27;
constexpr xcb_keycode_t keyE = 26;
constexpr xcb_keycode_t tabKey = 23;
constexpr xcb_keycode_t returnKey = 36;
constexpr xcb_keycode_t escapeKey = 9;

xcb_connection_t* qtConnection()
{
    return test::qtDisplay().connection();
}

void fakeKey(xcb_connection_t* connection, std::uint8_t type, xcb_keycode_t key)
{
    xcb_test_fake_input(connection, type, key, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
}

// Presses the keys together, then lets go in reverse order; straight through
// XTEST, since xdotool would lock a group of its own choice while it types.
void chord(std::initializer_list<xcb_keycode_t> keys)
{
    xcb_connection_t* connection = qtConnection();
    for (const xcb_keycode_t key : keys)
        fakeKey(connection, XCB_KEY_PRESS, key);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        fakeKey(connection, XCB_KEY_RELEASE, *key);
    xcb_flush(connection);
}

class InputLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_wordlark.writePrompt("greeting.md", "Hello");
        m_target = std::make_unique<TargetWindowProcess>("LayoutTarget");
        ASSERT_TRUE(m_wordlark.start());
        m_inputSource.select(russian);
        ASSERT_EQ(m_inputSource.currentSource(), russian);
    }

    // The hot key, then g r e and Tab typed at their key positions.
    void openAndCompleteGre()
    {
        const std::size_t switches = m_wordlark.logCount("input source switched to roman");
        chord({superKey, altKey, keyP});
        ASSERT_TRUE(m_wordlark.waitForPanelShown());
        EXPECT_TRUE(m_wordlark.waitForLogLine("input source switched to roman", switches + 1));
        EXPECT_TRUE(spinUntil([&] { return m_inputSource.currentSource() == english; }));
        for (const xcb_keycode_t key : {keyG, keyR, keyE, tabKey})
            chord({key});
        // Latin letters came out of the Russian keyboard's keys.
        EXPECT_TRUE(m_wordlark.waitForLogLine("complete: input=gre completed=greeting candidates=1",
                                              switches + 1));
    }

    KeyboardLayout m_layout{"ru,us"};
    x11::X11InputSource m_inputSource{qtDisplay()};
    WordlarkProgram m_wordlark;
    std::unique_ptr<TargetWindowProcess> m_target;
};

TEST_F(InputLayoutTest, LatinWhileThePanelIsOpenAndRussianAgainAfterEscape)
{
    openAndCompleteGre();
    chord({escapeKey});

    EXPECT_TRUE(m_wordlark.waitForLogLine("input source restored"));
    EXPECT_TRUE(m_wordlark.waitForPanelHidden());
    EXPECT_TRUE(spinUntil([&] { return m_inputSource.currentSource() == russian; }));
    EXPECT_EQ(m_target->text(), "");
}

TEST_F(InputLayoutTest, RussianAgainAfterAPaste)
{
    openAndCompleteGre();
    chord({returnKey});

    EXPECT_TRUE(spinUntil([&] { return m_target->text() == "Hello"; })) << m_target->text();
    EXPECT_TRUE(m_wordlark.waitForLogLine("input source restored"));
    EXPECT_TRUE(spinUntil([&] { return m_inputSource.currentSource() == russian; }));
}

// The window manager's close button, Alt+F4 or a pager: a close request for
// the panel is the same dismissal as Escape.
TEST_F(InputLayoutTest, RussianAgainAfterTheWindowManagerClosesThePanel)
{
    openAndCompleteGre();
    xcb_connection_t* connection = qtConnection();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_wordlark.panelWindow();
    message.type = qtDisplay().atom("_NET_CLOSE_WINDOW");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2; // a pager, which window managers obey
    xcb_send_event(connection, 0, qtDisplay().root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);

    EXPECT_TRUE(m_wordlark.waitForPanelHidden());
    EXPECT_TRUE(m_wordlark.waitForLogLine("input source restored"));
    EXPECT_TRUE(spinUntil([&] { return m_inputSource.currentSource() == russian; }));

    // The next show saves the Russian layout again, not the Latin one.
    openAndCompleteGre();
    chord({escapeKey});
    EXPECT_TRUE(spinUntil([&] { return m_inputSource.currentSource() == russian; }));
    EXPECT_EQ(m_target->text(), "");
}

// A session logging out or a service manager stopping Wordlark while the
// panel is open: it ends as Quit ends it, the user's layout back, the
// command socket gone, exit status 0.
class TerminationSignalTest : public InputLayoutTest, public testing::WithParamInterface<int> {};

TEST_P(TerminationSignalTest, ASignalEndsWordlarkAsQuitDoes)
{
    openAndCompleteGre();
    ASSERT_TRUE(std::filesystem::exists(m_wordlark.socketPath()));
    ASSERT_EQ(::kill(m_wordlark.process().pid(), GetParam()), 0);

    const auto status = m_wordlark.process().waitForExit(std::chrono::seconds(5));
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(m_inputSource.currentSource(), russian);
    EXPECT_TRUE(m_wordlark.waitForLogLine("input source restored"));
    EXPECT_FALSE(std::filesystem::exists(m_wordlark.socketPath()));
    EXPECT_EQ(m_target->text(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(strsignal(info.param)); });

} // namespace
} // namespace wordlark::test
