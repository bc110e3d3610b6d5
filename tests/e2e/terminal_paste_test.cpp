// The paste lands in every kind of window the user works in: Qt and Tk text
// fields, xterm (which pastes the primary selection), VTE terminals (sakura,
// GNOME Terminal) and Alacritty (Ctrl+Shift+V), under openbox, under KWin with strict
// focus-stealing prevention, and without any window manager at all; and the
// panel gets the keyboard under KWin at Extreme, xfwm4 and metacity.

#include "child_process.h"
#include "desktop_tools.h"
#include "event_loop.h"
#include "qt_display.h"
#include "target_window_process.h"
#include "temporary_folder.h"
#include "terminal_target.h"
#include "tk_target_window.h"
#include "wordlark_program.h"
#include "x11_display.h"
#include "x11_test_main.h"
#include "xcb_reply.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace wordlark::test {
namespace {

// Several lines, and letters outside ASCII, as prompts have.
const std::string prompt = "Grüße, мир: review this\nsecond line\n";

// A window to paste into, and how to read back what it got.
struct Target {
    std::string name;
    std::function<std::uint32_t()> start; // returns the window
    std::function<std::string()> text;
};

class TargetTable {
public:
    std::vector<Target> targets(bool withAlacritty, bool qtOnly)
    {
        std::vector<Target> rows = {
            {"Qt field",
             [this] {
                 m_qt = std::make_unique<TargetWindowProcess>("QtTarget");
                 return m_qt->windowId();
             },
             [this] {
                 return m_qt->text();
             }},
            {"Tk field",
             [this] {
                 m_tk = std::make_unique<TkTargetWindow>();
                 return m_tk->windowId();
             },
             [this] {
                 return m_tk->text();
             }},
            {"xterm",
             [this] {
                 m_terminal = std::make_unique<TerminalTarget>(TerminalTarget::Kind::xterm);
                 return m_terminal->windowId();
             },
             [this] {
                 return m_terminal->text();
             }},
            {"sakura (VTE)",
             [this] {
                 m_terminal = std::make_unique<TerminalTarget>(TerminalTarget::Kind::sakura);
                 return m_terminal->windowId();
             },
             [this] {
                 return m_terminal->text();
             }},
            gnomeTerminal(),
        };
        if (qtOnly)
            rows.resize(1);
        if (withAlacritty)
            rows.push_back({"Alacritty",
                            [this] {
                                m_terminal = std::make_unique<TerminalTarget>(
                                    TerminalTarget::Kind::alacritty);
                                return m_terminal->windowId();
                            },
                            [this] {
                                return m_terminal->text();
                            }});
        return rows;
    }

    // It ignores its paste keys until it has read the clipboard's new
    // owner's formats.
    Target gnomeTerminal()
    {
        return {"GNOME Terminal",
                [this] {
                    if (!m_gnomeTerminalServer)
                        m_gnomeTerminalServer = std::make_unique<GnomeTerminalServer>();
                    m_terminal =
                        std::make_unique<TerminalTarget>(TerminalTarget::Kind::gnomeTerminal);
                    return m_terminal->windowId();
                },
                [this] {
                    return m_terminal->text();
                }};
    }

    void close()
    {
        m_qt.reset();
        m_tk.reset();
        m_terminal.reset();
    }

private:
    std::unique_ptr<GnomeTerminalServer> m_gnomeTerminalServer;
    std::unique_ptr<TargetWindowProcess> m_qt;
    std::unique_ptr<TkTargetWindow> m_tk;
    std::unique_ptr<TerminalTarget> m_terminal;
};

enum class Focus { windowManager, pointerRoot };

// The top-level window under the pointer.
xcb_window_t windowUnderPointer()
{
    xcb_connection_t* connection = qtDisplay().connection();
    const x11::XcbReply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(
        connection, xcb_query_pointer(connection, qtDisplay().root()), nullptr));
    if (!pointer)
        return XCB_WINDOW_NONE;
    return pointer->child;
}

class TerminalPasteTest : public testing::Test {
protected:
    TerminalPasteTest() { m_wordlark.writePrompt("greeting.md", prompt); }
    ~TerminalPasteTest() override
    {
        m_wordlark.stop();
        m_targets.close();
        // The next test starts from openbox again.
        testXServer().stopWindowManager();
        m_bus.reset();
        testXServer().startWindowManager();
    }

    // Pastes the prompt into each target in turn, the way a user does: the
    // target in front, the hot key, "gre", Tab, Return.
    void pasteIntoEachTarget(Focus focus, bool withAlacritty = false, bool holdShift = false,
                             bool qtOnly = false)
    {
        ASSERT_TRUE(m_wordlark.start());
        pasteInto(m_targets.targets(withAlacritty, qtOnly), focus, holdShift);
    }

    void pasteInto(const std::vector<Target>& targets, Focus focus, bool holdShift = false)
    {
        for (const Target& target : targets) {
            SCOPED_TRACE(target.name);
            const std::string window = std::to_string(target.start());
            ASSERT_NE(window, "0");
            if (focus == Focus::windowManager) {
                runTool({"xdotool", "windowactivate", "--sync", window});
            } else {
                // Nobody sets the focus: keys go to the window under the pointer,
                // which must be the target, not another window over it.
                runTool({"xdotool", "mousemove", "--window", window, "20", "20"});
                ASSERT_EQ(std::to_string(windowUnderPointer()), window)
                    << "another window covers the target";
            }
            const std::size_t shown = m_wordlark.logCount("show command panel");
            runTool({"xdotool", "key", "super+alt+p"});
            ASSERT_TRUE(m_wordlark.waitForLogLine("show command panel", shown + 1));
            ASSERT_TRUE(m_wordlark.waitForPanelShown()) << "the panel did not get the keyboard";
            runTool({"xdotool", "type", "gre"});
            runTool({"xdotool", "key", "Tab"});
            if (holdShift)
                runTool({"xdotool", "keydown", "shift", "key", "Return"});
            else
                runTool({"xdotool", "key", "Return"});
            EXPECT_TRUE(spinUntil([&] { return target.text() == prompt; }))
                << "got: " << target.text();
            if (holdShift)
                runTool({"xdotool", "keyup", "shift"});
            m_targets.close();
        }
    }

    // KWin with its focus-stealing prevention at the level (3 High, 4 Extreme).
    void startKwin(int level)
    {
        m_kwinConfig.write(
            "kwinrc", "[Windows]\nFocusStealingPreventionLevel=" + std::to_string(level) + "\n");
        testXServer().stopWindowManager();
        testXServer().startWindowManager(
            {"env", "XDG_CONFIG_HOME=" + m_kwinConfig.path().string(), "KWIN_COMPOSE=N",
             "DBUS_SESSION_BUS_ADDRESS=disabled:", "kwin_x11", "--replace"});
    }

    WordlarkProgram m_wordlark;
    TargetTable m_targets;
    TemporaryFolder m_kwinConfig;
    // A session bus of the test's own, for window managers that need one.
    std::unique_ptr<ChildProcess> m_bus;
};

TEST_F(TerminalPasteTest, UnderOpenbox)
{
    pasteIntoEachTarget(Focus::windowManager, true);
}

// Fresh windows of one GNOME Terminal server, one after the other: each gets
// its paste (about one in three came out empty while the keys could overtake
// the terminal's reading of the clipboard's formats).
TEST_F(TerminalPasteTest, EveryFreshGnomeTerminalWindowGetsItsPaste)
{
    ASSERT_TRUE(m_wordlark.start());
    std::vector<Target> rows;
    for (int window = 0; window < 8; ++window)
        rows.push_back(m_targets.gnomeTerminal());
    pasteInto(rows, Focus::windowManager);
}

TEST_F(TerminalPasteTest, UnderOpenboxWithShiftHeldByTheUser)
{
    pasteIntoEachTarget(Focus::windowManager, false, true);
}

// KWin at focus-stealing prevention "High" gives a new window the keyboard
// only when asked as a pager asks.
TEST_F(TerminalPasteTest, UnderKwinWithHighFocusStealingPrevention)
{
    startKwin(3);
    pasteIntoEachTarget(Focus::windowManager);
}

// The panel gets the keyboard under the other window managers that prevent
// focus stealing; the targets behave there as under the ones above.
TEST_F(TerminalPasteTest, ThePanelGetsTheKeyboardUnderStrictWindowManagers)
{
    struct WindowManager {
        const char* name;
        std::function<void()> start;
    };
    const WindowManager windowManagers[] = {
        {"KWin, Extreme",
         [this] {
             startKwin(4);
         }},
        // xfwm4 keeps its settings in xfconf, which needs a session bus.
        {"xfwm4",
         [this] {
             const auto bus = m_kwinConfig.path() / "bus";
             m_bus = std::make_unique<ChildProcess>(std::vector<std::string>{
                 "dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus.string()});
             ASSERT_TRUE(spinUntil([&] { return std::filesystem::exists(bus); }));
             testXServer().startWindowManager({"env",
                                               "DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus.string(),
                                               "NO_AT_BRIDGE=1", "xfwm4", "--compositor=off"});
         }},
        {"metacity",
         [] {
             testXServer().startWindowManager(
                 {"env", "DBUS_SESSION_BUS_ADDRESS=disabled:", "NO_AT_BRIDGE=1", "metacity",
                  "--sm-disable", "--compositor=none"});
         }},
    };
    for (const WindowManager& windowManager : windowManagers) {
        SCOPED_TRACE(windowManager.name);
        testXServer().stopWindowManager();
        windowManager.start();
        pasteIntoEachTarget(Focus::windowManager, false, false, true);
        m_wordlark.stop();
    }
}

TEST_F(TerminalPasteTest, WithoutAWindowManagerAndTheServersDefaultFocus)
{
    testXServer().stopWindowManager();
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                        XCB_CURRENT_TIME);
    xcb_flush(connection);
    xcb_disconnect(connection);
    pasteIntoEachTarget(Focus::pointerRoot);
}

} // namespace
} // namespace wordlark::test
