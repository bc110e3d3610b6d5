/*
 * Runs PasteService against real windows in other processes and checks which window receives the
 * clipboard's text, how many paste keystrokes were sent and whether a paste is still waiting. The
 * fixture puts a real workspace, clipboard and counted keystroke among fake ports and fills the
 * clipboard before each test. A test typically arranges the windows with xdotool, calls paste,
 * spins the event loop until the target shows the text, then lets things settle before asserting
 * that nothing else arrived. The spinning matters: activations and replies from other windows are
 * only heard while the loop runs.
 */
#include "child_process.h"
#include "event_loop.h"
#include "fake_platform.h"
#include "paste_service.h"
#include "qt_clipboard.h"
#include "qt_display.h"
#include "target_application_printer.h"
#include "target_window_process.h"
#include "x11_keystroke.h"
#include "x11_test_main.h"
#include "x11_workspace.h"

#include <gtest/gtest.h>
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

void xdotool(const std::string& command, const TargetWindowProcess& window)
{
    // With --sync, xdotool waits until the window has reached the requested state, so the next
    // step can build on it. The helper returns void because ASSERT_EQ can only be used in such
    // functions.
    ASSERT_EQ(test::runCommand({"xdotool", command, "--sync", std::to_string(window.windowId())})
                  .exitCode,
              0)
        << command;
}

// The real keystroke, counted, to tell when (and whether) it was sent.
class CountingKeystroke final : public KeystrokePort {
public:
    PasteChord typeableChord(PasteChord wanted) override
    {
        // Passed straight through and not counted: asking for a chord sends nothing.
        return m_keystroke.typeableChord(wanted);
    }
    void sendPaste(PasteChord chord) override
    {
        // Counts keystrokes sent, not received, so one that lands in no window still shows up.
        ++count;
        m_keystroke.sendPaste(chord);
    }

    int count = 0;

private:
    X11Keystroke m_keystroke{qt()};
};

// The paste service over the real workspace, keystroke and clipboard; the
// ports it does not use stay fakes.
class PasteDeliveryTest : public testing::Test {
protected:
    // The body runs after all members are initialised, so text is ready here although it is
    // declared last.
    PasteDeliveryTest() { clipboard.setText(text); }

    // Lets any stray keystroke arrive before a test looks for it.
    static void settle() { test::spinFor(200ms); }

    test::FakePlatform platform;
    X11Workspace workspace{qt()};
    CountingKeystroke keystroke;
    QtClipboard clipboard;
    // Holds plain pointers to members declared above it, and the service is declared below.
    // Members are destroyed in reverse order, so the service goes first, then the installation,
    // and only then the ports. Keep this order when adding a port.
    Platform::Installation realPorts{[this] {
        PlatformPorts ports{.preferences = &platform.preferences,
                            .clipboard = &clipboard,
                            .accessibility = &platform.accessibility,
                            .workspace = &workspace,
                            .keystroke = &keystroke,
                            .mainQueue = &platform.mainQueue,
                            .fileOpener = &platform.fileOpener,
                            .inputSource = &platform.inputSource,
                            .notifications = &platform.notifications};
        return ports;
    }()};
    std::shared_ptr<PasteService> service = PasteService::create();
    const std::string text = "prompt text\nwith a second line, ünïcödé";
};

TEST_F(PasteDeliveryTest, AnInactiveTargetIsActivatedAndReceivesThePasteAlone)
{
    TargetWindowProcess target("Target");
    TargetWindowProcess other("Other");
    // Puts the other window in front, so the paste has to activate the target first and a
    // keystroke sent too early would land in the wrong window.
    xdotool("windowactivate", other);

    service->paste(target.application(), "pasted");
    EXPECT_EQ(keystroke.count, 0) << "the target was not active yet";

    EXPECT_TRUE(test::spinUntil([&] { return target.text() == text; })) << target.text();
    // The text has already arrived; the pause gives a second keystroke time to show itself in the
    // checks below.
    settle();
    EXPECT_EQ(target.text(), text);
    EXPECT_EQ(other.text(), "");
    EXPECT_EQ(keystroke.count, 1);
    EXPECT_FALSE(service->isWaiting());
}

// No activation to wait for; the keystroke waits only for the target to
// answer the ping that follows the clipboard's change.
TEST_F(PasteDeliveryTest, AnAlreadyActiveTargetGetsTheKeystrokeOnceItHasCaughtUp)
{
    TargetWindowProcess target("Target");
    xdotool("windowactivate", target);

    service->paste(target.application(), "pasted");
    EXPECT_TRUE(service->isWaiting());
    EXPECT_TRUE(test::spinUntil([&] { return target.text() == text; })) << target.text();
    EXPECT_EQ(keystroke.count, 1);
    EXPECT_FALSE(service->isWaiting());
}

TEST_F(PasteDeliveryTest, ActivationsOfOtherWindowsWhileWaitingChangeNothing)
{
    TargetWindowProcess target("Target");
    TargetWindowProcess first("First");
    TargetWindowProcess second("Second");
    xdotool("windowactivate", first);
    // Withdrawn, the target still exists but the window manager will not
    // activate it: the paste waits.
    xdotool("windowunmap", target);

    service->paste(target.application(), "pasted");
    ASSERT_TRUE(service->isWaiting());
    // Neither activation is the target's, so they must not release the keystroke, nor may they
    // make the service give up the paste.
    xdotool("windowactivate", second);
    xdotool("windowactivate", first);
    settle();
    EXPECT_EQ(keystroke.count, 0);
    EXPECT_TRUE(service->isWaiting());

    // Mapped first, since the window manager does not activate a withdrawn window. No second call
    // to paste follows: the one still waiting must complete by itself.
    xdotool("windowmap", target);
    xdotool("windowactivate", target);
    EXPECT_TRUE(test::spinUntil([&] { return target.text() == text; })) << target.text();
    settle();
    EXPECT_EQ(first.text(), "");
    EXPECT_EQ(second.text(), "");
    EXPECT_EQ(keystroke.count, 1);
}

TEST_F(PasteDeliveryTest, ASecondPasteReplacesTheFirstAndOnlyItsTargetReceives)
{
    TargetWindowProcess firstTarget("FirstTarget");
    TargetWindowProcess secondTarget("SecondTarget");
    TargetWindowProcess other("Other");
    xdotool("windowactivate", other);

    service->paste(firstTarget.application(), "pasted");
    // Called before the event loop has run again, while the first paste still waits for its target
    // to become active.
    service->paste(secondTarget.application(), "pasted");

    EXPECT_TRUE(test::spinUntil([&] { return secondTarget.text() == text; }))
        << secondTarget.text();
    // The first target comes to the front again: its paste was replaced.
    xdotool("windowactivate", firstTarget);
    settle();
    EXPECT_EQ(firstTarget.text(), "");
    EXPECT_EQ(other.text(), "");
    // Two calls to paste, one keystroke: the replaced paste never sends its own.
    EXPECT_EQ(keystroke.count, 1);
}

TEST_F(PasteDeliveryTest, ATargetThatIsGoneBeforeThePasteIsDroppedAndTold)
{
    TargetWindowProcess target("Target");
    TargetWindowProcess other("Other");
    xdotool("windowactivate", other);
    // Taken while the window still exists, so that paste is handed a target that has since gone.
    const TargetApplication gone = target.application();
    target.quit();
    // Waits until the workspace itself names the other window as frontmost, so the paste starts
    // with the target's end already noticed.
    ASSERT_TRUE(
        test::spinUntil([&] { return workspace.frontmostApplication() == other.application(); }));

    service->paste(gone, "pasted");
    EXPECT_FALSE(service->isWaiting());
    settle();
    EXPECT_EQ(keystroke.count, 0);
    EXPECT_EQ(other.text(), "");
    // A dropped paste is reported to the user exactly once.
    EXPECT_EQ(platform.notifications.shown.size(), 1u);
}

TEST_F(PasteDeliveryTest, ATargetThatGoesWhileThePasteWaitsGetsNothingAndNobodyElseDoes)
{
    TargetWindowProcess target("Target");
    TargetWindowProcess other("Other");
    xdotool("windowactivate", other);
    xdotool("windowunmap", target);
    service->paste(target.application(), "pasted");
    ASSERT_TRUE(service->isWaiting());

    target.quit();
    // Brings another window to the front while the paste has lost its target, the moment at which
    // a misdirected keystroke would reach it.
    xdotool("windowactivate", other);
    settle();
    EXPECT_EQ(keystroke.count, 0);
    EXPECT_EQ(other.text(), "");
}

// Starts openbox again when a test that stopped it ends.
struct WindowManagerRestart {
    // Done in a destructor so that it also happens when a failed ASSERT leaves the test early. The
    // X server is shared, and other tests need its window manager to activate windows.
    ~WindowManagerRestart() { test::testXServer().startWindowManager(); }
};

TEST_F(PasteDeliveryTest, WithoutAWindowManagerThePasteStillReachesTheTarget)
{
    TargetWindowProcess target("Target");
    TargetWindowProcess other("Other");
    WindowManagerRestart restart;
    test::testXServer().stopWindowManager();
    // Heard through the check window's end, as Wordlark's event loop would.
    ASSERT_TRUE(test::spinUntil([&] { return !workspace.reportsActivations(); }));
    // Sets the input focus directly; windowactivate would need the window manager that was just
    // stopped.
    xdotool("windowfocus", other);

    service->paste(target.application(), "pasted");
    EXPECT_TRUE(test::spinUntil([&] { return target.text() == text; })) << target.text();
    settle();
    EXPECT_EQ(other.text(), "");
    EXPECT_EQ(keystroke.count, 1);
}

} // namespace
} // namespace wordlark::x11
