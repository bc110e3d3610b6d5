#include "child_process.h"
#include "event_loop.h"
#include "qt_display.h"
#include "subscription.h"
#include "target_application_printer.h"
#include "target_window_process.h"
#include "window_reader.h"
#include "workspace_contract.h"
#include "x11_test_main.h"
#include "x11_workspace.h"
#include "xcb_reply.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace wordlark::x11 {
namespace {

using test::TargetWindowProcess;
using namespace std::chrono_literals;

X11Display& qt()
{
    return test::qtDisplay();
}

void runXdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ASSERT_EQ(test::runCommand(command).exitCode, 0);
}

void activateWithXdotool(const TargetWindowProcess& window)
{
    runXdotool({"windowactivate", "--sync", std::to_string(window.windowId())});
}

// Writes the root's _NET_ACTIVE_WINDOW as a window manager would.
void writeActiveWindowProperty(xcb_window_t window)
{
    X11Display& x = qt();
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(
        x.connection(), xcb_change_property_checked(x.connection(), XCB_PROP_MODE_REPLACE, x.root(),
                                                    x.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW,
                                                    32, 1, &window)));
    ASSERT_FALSE(error);
}

std::uint32_t rootEventMask()
{
    X11Display& x = qt();
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        x.connection(), xcb_get_window_attributes(x.connection(), x.root()), nullptr));
    return attributes ? attributes->your_event_mask : 0;
}

// A top-level window with no _NET_WM_PID and no WM_CLASS, on a connection of
// its own, as an old or minimal X client would make it. It reads no events,
// so it answers nothing: told that it takes pings, it is a hung program.
class BareWindow {
public:
    explicit BareWindow(bool listsPing = false) : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 100,
                          100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        if (listsPing) {
            const xcb_atom_t ping = qt().atom("_NET_WM_PING");
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window,
                                qt().atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, &ping);
        }
        xcb_map_window(m_connection, m_window);
        // A round trip: the server has made the window before anyone asks.
        const XcbReply<xcb_get_input_focus_reply_t> sync(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~BareWindow() { xcb_disconnect(m_connection); }
    BareWindow(const BareWindow&) = delete;
    BareWindow& operator=(const BareWindow&) = delete;

    xcb_window_t id() const { return m_window; }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

// The windows under openbox; the window with the keyboard is openbox's
// _NET_ACTIVE_WINDOW as xdotool reads it.
struct X11WorkspaceTraits {
    static constexpr bool knowsProcesses = true;
    bool ready() { return true; }
    WorkspacePort& port() { return workspace; }
    std::unique_ptr<TargetWindowProcess> openTarget(const std::string& windowClass)
    {
        return std::make_unique<TargetWindowProcess>(windowClass);
    }
    pid_t processOf(const TargetWindowProcess& target)
    {
        return static_cast<pid_t>(target.application().processId);
    }
    bool hasKeyboard(const TargetWindowProcess& target)
    {
        return test::runCommand({"xdotool", "getactivewindow"}).output ==
               std::to_string(target.windowId()) + "\n";
    }

    X11Workspace workspace{qt()};
};

} // namespace
} // namespace wordlark::x11

namespace wordlark::test {
INSTANTIATE_TYPED_TEST_SUITE_P(X11, WorkspaceContract, x11::X11WorkspaceTraits);
} // namespace wordlark::test

namespace wordlark::x11 {
namespace {

class X11WorkspaceTest : public testing::Test {
protected:
    X11WorkspaceTest()
    {
        m_reportObserver = m_workspace.activations().add(
            [this](const TargetApplication& application) { reports.push_back(application); });
    }

    bool reportsBecome(const std::vector<TargetApplication>& expected)
    {
        return test::spinUntil([&] { return reports == expected; }, 5s);
    }

    // Brings a window to the front through another one and waits until this
    // workspace has reported it, then forgets the reports. The detour keeps
    // the report from passing for a repeat (the server hands a new window the
    // id of one closed before); the pause lets the watcher see the detour.
    void frontAndSeen(const TargetWindowProcess& window, const TargetWindowProcess& via)
    {
        activateWithXdotool(via);
        test::spinFor(200ms);
        activateWithXdotool(window);
        ASSERT_TRUE(test::spinUntil([&] {
            return !reports.empty() && reports.back() == window.application();
        })) << testing::PrintToString(reports);
        reports.clear();
    }

    X11Workspace m_workspace{qt()};
    std::vector<TargetApplication> reports;

private:
    Subscription m_reportObserver;
};

TEST_F(X11WorkspaceTest, TheFrontmostApplicationIsTheActiveWindowWithItsPidAndClass)
{
    TargetWindowProcess target("FrontTarget");
    activateWithXdotool(target);
    EXPECT_EQ(m_workspace.frontmostApplication(), target.application());
}

TEST_F(X11WorkspaceTest, AWindowWithoutPidOrClassHasProcessZeroAndNoBundleIdentifier)
{
    BareWindow bare;
    ASSERT_TRUE(test::spinUntil([&] {
        return WindowReader(qt().connection(), qt().atom("_NET_WM_PID")).exists(bare.id());
    }));
    runXdotool({"windowactivate", "--sync", std::to_string(bare.id())});
    EXPECT_EQ(m_workspace.frontmostApplication(), (TargetApplication{bare.id(), 0, std::nullopt}));
}

TEST_F(X11WorkspaceTest, ReportsEachActivationOnceOnALaterTurn)
{
    TargetWindowProcess first("FirstTarget");
    TargetWindowProcess second("SecondTarget");
    frontAndSeen(first, second);

    activateWithXdotool(second);
    EXPECT_TRUE(reportsBecome({second.application()}));
    activateWithXdotool(first);
    EXPECT_TRUE(reportsBecome({second.application(), first.application()}));
    test::spinFor(100ms);
    EXPECT_EQ(reports, (std::vector{second.application(), first.application()}));
}

TEST_F(X11WorkspaceTest, RepeatsAndNoneAreNoActivations)
{
    TargetWindowProcess first("FirstTarget");
    TargetWindowProcess second("SecondTarget");
    frontAndSeen(first, second);

    // What window managers do between two activations: the same value again,
    // None in passing, the new value twice.
    writeActiveWindowProperty(first.windowId());
    writeActiveWindowProperty(XCB_WINDOW_NONE);
    writeActiveWindowProperty(second.windowId());
    writeActiveWindowProperty(second.windowId());
    EXPECT_TRUE(reportsBecome({second.application()}));
    test::spinFor(100ms);
    EXPECT_EQ(reports, std::vector{second.application()});
}

TEST_F(X11WorkspaceTest, IsActiveReadsTheStateNowWithoutWaitingForAChange)
{
    TargetWindowProcess first("FirstTarget");
    TargetWindowProcess second("SecondTarget");
    activateWithXdotool(first);

    // No event-loop turn in between: the answer cannot come from an event.
    EXPECT_TRUE(m_workspace.isActive(first.application()));
    EXPECT_FALSE(m_workspace.isActive(second.application()));
    // The same application: another window of the same process, or the same
    // window whose process is unknown.
    EXPECT_TRUE(m_workspace.isActive({second.windowId(), first.application().processId, {}}));
    EXPECT_TRUE(m_workspace.isActive({first.windowId(), 0, {}}));
    EXPECT_FALSE(m_workspace.isActive({second.windowId(), 0, {}}));
}

TEST_F(X11WorkspaceTest, ATargetBackInFrontBeforeItsDepartureWasSeenIsStillReported)
{
    TargetWindowProcess target("ActivatedTarget");
    TargetWindowProcess other("OtherTarget");
    frontAndSeen(target, other);

    // From here until the end, no event-loop turn: the change to the other
    // window is still queued when the target is asked back and comes.
    activateWithXdotool(other);
    EXPECT_TRUE(m_workspace.activate(target.application()));
    const std::string targetId = std::to_string(target.windowId()) + "\n";
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (test::runCommand({"xdotool", "getactivewindow"}).output == targetId)
            break;
    }
    ASSERT_EQ(test::runCommand({"xdotool", "getactivewindow"}).output, targetId);

    EXPECT_TRUE(reportsBecome({target.application()}));
}

TEST_F(X11WorkspaceTest, ActivateRefusesAWindowThatIsGone)
{
    TargetWindowProcess target("GoneTarget");
    const TargetApplication gone = target.application();
    const WindowReader windows(qt().connection(), qt().atom("_NET_WM_PID"));
    target.quit();
    ASSERT_TRUE(test::spinUntil([&] { return !windows.exists(gone.windowId); }));
    test::spinFor(100ms);
    reports.clear();

    EXPECT_FALSE(m_workspace.activate(gone));
    EXPECT_FALSE(m_workspace.activate({0, 0, {}}));
    EXPECT_FALSE(m_workspace.activate({std::uint64_t{1} << 40, 0, {}}));
    test::spinFor(100ms);
    EXPECT_TRUE(reports.empty());
}

TEST_F(X11WorkspaceTest, AddsItsEventsToQtsRootEventMaskWithoutDroppingQtsBits)
{
    // The fixture's workspace already added its bits; a second one must keep
    // everything that is there.
    const std::uint32_t own = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    const std::uint32_t before = rootEventMask();
    X11Workspace another(qt());
    EXPECT_EQ(rootEventMask(), before | own);
    EXPECT_NE(before & ~own, 0u) << "Qt selects events on the root too";
}

// A target has caught up once it answered a ping sent after the clipboard
// changed hands; one that takes no pings has nothing to catch up with, and
// one that never answers is never taken as caught up.
TEST_F(X11WorkspaceTest, ATargetCatchesUpWhenItAnswersAPing)
{
    TargetWindowProcess answering("PingTarget");
    bool caughtUp = false;
    const Subscription waiting =
        m_workspace.whenCaughtUp(answering.application(), [&] { caughtUp = true; });
    EXPECT_FALSE(caughtUp) << "a Qt window takes pings: the answer comes later";
    EXPECT_TRUE(test::spinUntil([&] { return caughtUp; }, 5s));

    BareWindow withoutPings;
    bool atOnce = false;
    const Subscription none = m_workspace.whenCaughtUp(
        {.windowId = withoutPings.id(), .processId = 0, .windowClass = {}}, [&] { atOnce = true; });
    EXPECT_TRUE(atOnce);

    BareWindow hung(true);
    bool hungCaughtUp = false;
    Subscription hungWait = m_workspace.whenCaughtUp(
        {.windowId = hung.id(), .processId = 0, .windowClass = {}}, [&] { hungCaughtUp = true; });
    test::spinFor(300ms);
    EXPECT_FALSE(hungCaughtUp);
}

// Starts openbox again when a test that stopped it ends.
struct WindowManagerRestart {
    ~WindowManagerRestart() { test::testXServer().startWindowManager(); }
};

TEST_F(X11WorkspaceTest, WithoutAWindowManagerTheFocusIsFrontAndActivateReportsItself)
{
    TargetWindowProcess first("FirstTarget");
    TargetWindowProcess second("SecondTarget");
    WindowManagerRestart restart;
    test::testXServer().stopWindowManager();
    runXdotool({"windowfocus", "--sync", std::to_string(first.windowId())});
    test::spinFor(100ms);
    reports.clear();

    EXPECT_EQ(m_workspace.frontmostApplication(), first.application());
    EXPECT_TRUE(m_workspace.isActive(first.application()));

    EXPECT_TRUE(m_workspace.activate(second.application()));
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(reportsBecome({second.application()}));
    EXPECT_EQ(m_workspace.frontmostApplication(), second.application());

    // A leftover _NET_ACTIVE_WINDOW that changes is not an activation now.
    writeActiveWindowProperty(first.windowId());
    test::spinFor(100ms);
    EXPECT_EQ(reports, std::vector{second.application()});
}

// Whether a window manager runs is followed through its check window, not
// asked on every call: its end and a new one's start are both heard.
TEST_F(X11WorkspaceTest, FollowsTheWindowManagerLeavingAndANewOneComing)
{
    EXPECT_TRUE(m_workspace.reportsActivations());
    WindowManagerRestart restart;
    test::testXServer().stopWindowManager();
    EXPECT_TRUE(test::spinUntil([&] { return !m_workspace.reportsActivations(); }));
    test::testXServer().startWindowManager();
    EXPECT_TRUE(test::spinUntil([&] { return m_workspace.reportsActivations(); }));
}

// With the server's default focus (PointerRoot) and nobody to set another,
// keys go to the window under the pointer: that one is in front.
TEST_F(X11WorkspaceTest, WithoutAWindowManagerAndPointerRootFocusTheWindowUnderThePointerIsFront)
{
    TargetWindowProcess first("FirstTarget");
    TargetWindowProcess second("SecondTarget");
    WindowManagerRestart restart;
    test::testXServer().stopWindowManager();
    xcb_set_input_focus(qt().connection(), XCB_INPUT_FOCUS_POINTER_ROOT,
                        XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    xcb_flush(qt().connection());
    // Side by side, so that the pointer is over one of them at a time.
    runXdotool({"windowmove", "--sync", std::to_string(first.windowId()), "0", "300"});
    runXdotool({"windowmove", "--sync", std::to_string(second.windowId()), "700", "300"});
    for (const TargetWindowProcess* under : {&first, &second}) {
        SCOPED_TRACE(under->windowId());
        runXdotool({"mousemove", "--window", std::to_string(under->windowId()), "10", "10"});
        EXPECT_TRUE(test::spinUntil(
            [&] { return m_workspace.frontmostApplication() == under->application(); }));
    }

    // Over the bare root window nothing is in front.
    runXdotool({"mousemove", "--screen", "0", "1", "1"});
    EXPECT_TRUE(test::spinUntil([&] { return !m_workspace.frontmostApplication(); }));
}

} // namespace
} // namespace wordlark::x11
