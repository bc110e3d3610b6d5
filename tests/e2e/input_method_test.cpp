// Input method frameworks while the panel is open: with Fcitx 5 or IBus
// composing Chinese (pinyin) in front, the panel switches the framework to
// its US keyboard layout, its text field gets plain Latin letters through the
// framework's own Qt module, and pinyin comes back after. Each test has a
// session bus and a framework of its own.

#include "child_process.h"
#include "event_loop.h"
#include "private_session_bus.h"
#include "qt_display.h"
#include "scoped_environment.h"
#include "target_window_process.h"
#include "temporary_folder.h"
#include "wordlark_program.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace wordlark::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* switched = "input source switched to roman";
constexpr const char* restored = "input source restored";

std::string trimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t\n");
    const auto last = text.find_last_not_of(" \t\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string output(const std::vector<std::string>& argv)
{
    return trimmed(runCommand(argv).output);
}

// How a framework is set up, started, asked and told, with its command-line
// tools, as a user would.
struct Framework {
    const char* name;
    const char* qtModule;
    const char* latin;
    const char* composing;
    std::function<void(const TemporaryFolder& home)> configure;
    std::function<std::vector<std::string>(const std::filesystem::path& log)> command;
    std::function<std::string()> current;
    std::function<void(const std::string&)> select;
};

void PrintTo(const Framework& framework, std::ostream* out)
{
    *out << framework.name;
}

std::vector<std::string> fcitxController(const std::string& method,
                                         const std::vector<std::string>& arguments = {})
{
    std::vector<std::string> argv{"dbus-send",
                                  "--session",
                                  "--print-reply=literal",
                                  "--reply-timeout=1000",
                                  "--dest=org.fcitx.Fcitx5",
                                  "/controller",
                                  "org.fcitx.Fcitx.Controller1." + method};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

const Framework fcitx5{
    "Fcitx5",
    "fcitx",
    "keyboard-us",
    "pinyin",
    // One group: the US layout, then pinyin, shared by every window so that
    // pinyin in front is pinyin in the panel too.
    [](const TemporaryFolder& home) {
        home.write(".config/fcitx5/profile", "[Groups/0]\nName=Default\nDefault Layout=us\n"
                                             "DefaultIM=pinyin\n\n"
                                             "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                                             "[Groups/0/Items/1]\nName=pinyin\nLayout=\n\n"
                                             "[GroupOrder]\n0=Default\n");
        home.write(".config/fcitx5/config", "[Behavior]\nShareInputState=All\n");
    },
    [](const std::filesystem::path& log) {
        return std::vector<std::string>{"sh", "-c", "exec fcitx5 2>\"$0\"", log.string()};
    },
    [] { return output(fcitxController("CurrentInputMethod")); },
    [](const std::string& method) {
        runCommand(fcitxController("SetCurrentIM", {"string:" + method}));
    },
};

const Framework ibus{
    "IBus",
    "ibus",
    "xkb:us::eng",
    "libpinyin",
    [](const TemporaryFolder&) {},
    [](const std::filesystem::path& log) {
        // Its settings in memory: the test's home gets no dconf database.
        return std::vector<std::string>{"sh", "-c",
                                        "exec env GSETTINGS_BACKEND=memory ibus-daemon "
                                        "--panel=disable --emoji-extension=disable 2>\"$0\"",
                                        log.string()};
    },
    [] {
        return output({"ibus", "engine"});
    },
    [](const std::string& engine) {
        runCommand({"ibus", "engine", engine});
    },
};

class InputMethodTest : public testing::TestWithParam<Framework> {
protected:
    void SetUp() override
    {
        m_wordlark.writePrompt("good.md", "Hello");
        GetParam().configure(m_wordlark.home());
        startFramework();
        m_target = std::make_unique<TargetWindowProcess>("ImTarget");
        makeComposingCurrent();
        ASSERT_TRUE(m_wordlark.start());
    }

    void TearDown() override
    {
        // A stopped framework ends only once it runs again.
        if (m_framework)
            ::kill(m_framework->pid(), SIGCONT);
    }

    void startFramework()
    {
        m_framework = std::make_unique<ChildProcess>(
            GetParam().command(m_wordlark.home().path() / (std::string(GetParam().name) + ".log")));
    }

    void stopFramework() { m_framework.reset(); }

    // Once the framework is up, it takes the order.
    void makeComposingCurrent()
    {
        const Framework& framework = GetParam();
        ASSERT_TRUE(spinUntil(
            [&] {
                framework.select(framework.composing);
                return framework.current() == framework.composing;
            },
            20s))
            << framework.current();
    }

    void pressHotKey() { runCommand({"xdotool", "key", "super+alt+p"}); }

    // The hot key, "good" and Return: the panel switches to the Latin layout,
    // pastes the prompt into the target and brings pinyin back.
    void pasteGoodThroughThePanel()
    {
        const Framework& framework = GetParam();
        const std::size_t switches = m_wordlark.logCount(switched);
        const std::string pasted = m_target->text() + "Hello";
        pressHotKey();
        ASSERT_TRUE(m_wordlark.waitForPanelShown());
        ASSERT_TRUE(m_wordlark.waitForLogLine(switched, switches + 1));
        EXPECT_TRUE(spinUntil([&] { return framework.current() == framework.latin; }))
            << framework.current();
        runCommand({"xdotool", "type", "good"});
        runCommand({"xdotool", "key", "Return"});
        EXPECT_TRUE(spinUntil([&] { return m_target->text() == pasted; })) << m_target->text();
        EXPECT_TRUE(m_wordlark.waitForLogLine(restored, switches + 1));
        EXPECT_TRUE(m_wordlark.waitForPanelHidden());
        EXPECT_TRUE(spinUntil([&] { return framework.current() == framework.composing; }))
            << framework.current();
    }

    void closePanelAsAPagerWould()
    {
        xcb_connection_t* connection = qtDisplay().connection();
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_wordlark.panelWindow();
        message.type = qtDisplay().atom("_NET_CLOSE_WINDOW");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2;
        xcb_send_event(connection, 0, qtDisplay().root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
    }

    WordlarkProgram m_wordlark;
    PrivateSessionBus m_bus;
    ScopedEnvironment m_qtModule{"QT_IM_MODULE", GetParam().qtModule};
    std::unique_ptr<ChildProcess> m_framework;
    std::unique_ptr<TargetWindowProcess> m_target;
};

// The second round finds the panel's own input context in place.
TEST_P(InputMethodTest, ThePanelTypesLatinLettersAndPinyinComesBackAfterThePaste)
{
    pasteGoodThroughThePanel();
    pasteGoodThroughThePanel();
}

// Without the framework the keyboard layouts are the input source again;
// started anew, it is the input source again at the next show. (The panel is
// closed as a pager would close it: Qt's IBus module drops the keys of
// windows focused after the daemon went away.)
TEST_P(InputMethodTest, TheFrameworkQuitsAndStartsAgainWhileWordlarkRuns)
{
    stopFramework();
    pressHotKey();
    ASSERT_TRUE(m_wordlark.waitForPanelShown());
    EXPECT_TRUE(m_wordlark.waitForLogLine(switched, 1));
    closePanelAsAPagerWould();
    EXPECT_TRUE(m_wordlark.waitForPanelHidden());
    EXPECT_TRUE(m_wordlark.waitForLogLine(restored, 1));

    startFramework();
    makeComposingCurrent();
    pasteGoodThroughThePanel();
}

// A framework that holds its bus name but answers nothing (stopped here)
// costs the panel a short wait at most: it shows, and goes at a close request.
TEST_P(InputMethodTest, AFrameworkThatDoesNotAnswerDoesNotHoldUpThePanel)
{
    ASSERT_EQ(::kill(m_framework->pid(), SIGSTOP), 0);
    const auto pressed = std::chrono::steady_clock::now();
    pressHotKey();
    ASSERT_TRUE(m_wordlark.waitForPanelShown());
    // The panel's switch runs once it holds the keyboard; the close request
    // is served only after it.
    closePanelAsAPagerWould();
    EXPECT_TRUE(m_wordlark.waitForPanelHidden());
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 2s);
    EXPECT_EQ(m_target->text(), "");
}

INSTANTIATE_TEST_SUITE_P(Frameworks, InputMethodTest, testing::Values(fcitx5, ibus),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wordlark::test
