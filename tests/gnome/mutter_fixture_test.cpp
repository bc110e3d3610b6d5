// The GNOME test support against a real headless mutter: what the test
// keyboard types through mutter's remote desktop service arrives, exactly,
// in native Qt and GTK windows; the windows report which of them has the
// keyboard; the session leaves nothing running behind.

#include "mutter_test_main.h"
#include "remote_desktop_test_keyboard.h"
#include "wait_until.h"
#include "wayland_target_window.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;

class MutterTargetTest : public testing::TestWithParam<Toolkit> {};

TEST_P(MutterTargetTest, TypedTextArrivesExactly)
{
    WaylandTargetWindow target(testMutter(), GetParam(),
                               std::string("wordlark.target.") + toolkitName(GetParam()));
    RemoteDesktopTestKeyboard& keyboard = testKeyboard();

    // Shifted and unshifted keys, digits and punctuation, then keys by name.
    const std::string text = "Hello, Mutter! ~(a_b) 42?";
    keyboard.type(text);
    keyboard.press("Return");
    keyboard.press("Tab");
    EXPECT_TRUE(waitUntil([&] { return target.text() == text + "\n\t"; }))
        << "the target holds \"" << target.text() << "\"";
}

INSTANTIATE_TEST_SUITE_P(Toolkits, MutterTargetTest, testing::Values(Toolkit::qt, Toolkit::gtk),
                         [](const auto& info) { return std::string(toolkitName(info.param)); });

// Mutter tells no client which window has the keyboard: the windows do, in
// both directions, and mutter gives the keyboard back when a window goes.
TEST(MutterFocusTest, TargetsReportGainingAndLosingTheKeyboard)
{
    WaylandTargetWindow first(testMutter(), Toolkit::qt, "wordlark.target.first");
    {
        WaylandTargetWindow second(testMutter(), Toolkit::gtk, "wordlark.target.second");
        EXPECT_TRUE(waitUntil([&] { return !first.hasKeyboard(); }));
        EXPECT_TRUE(second.hasKeyboard());
    }
    EXPECT_TRUE(first.waitForKeyboard());
    const auto changes = first.focusChanges();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_TRUE(changes[0].gained);
    EXPECT_FALSE(changes[1].gained);
    EXPECT_TRUE(changes[2].gained);
    EXPECT_LT(changes[1].time, changes[2].time);
}

TEST(MutterSessionTest, NothingOutlivesTheSession)
{
    std::vector<pid_t> processes;
    {
        MutterSession second;
        processes = second.processes();
        ASSERT_EQ(processes.size(), 2u);
        for (const pid_t process : processes)
            EXPECT_EQ(::kill(process, 0), 0);
    }
    for (const pid_t process : processes)
        EXPECT_NE(::kill(process, 0), 0) << "process " << process << " still runs";
    // The program's own session is named again where it was.
    EXPECT_EQ(std::getenv("WAYLAND_DISPLAY"), testMutter().waylandDisplay());
    EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), testMutter().busAddress());
}

} // namespace
} // namespace wordlark::test
