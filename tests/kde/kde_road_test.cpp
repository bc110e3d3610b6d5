// The road's case that only KDE has (the table every desktop runs is
// road/desktop_road_test.cpp): the hot key comes from the desktop portal, and
// without one `wordlark --open` still opens the panel.

#include "fake_input_test_keyboard.h"
#include "kde_test_main.h"
#include "road_case.h"
#include "scoped_environment.h"
#include "wayland_target_window.h"
#include "wordlark_program.h"

#include <gtest/gtest.h>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;

// Without a session bus there is no portal to ask: the shortcut is refused in
// the log, and `wordlark --open` still opens the panel.
TEST(KdeSessionTest, WithoutThePortalOpenStillWorks)
{
    WordlarkProgram program;
    {
        ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        ASSERT_TRUE(program.start());
    }
    EXPECT_EQ(program.logCount("register shortcut failed: Super + Alt + P (no global shortcuts "
                               "service; no session bus)"),
              1u);
    WaylandTargetWindow target(testKwin(), Toolkit::qt, "wordlark.target");
    EXPECT_EQ(program.run({"--open"}).exitCode, 0);
    EXPECT_TRUE(testKwin().waitForFocus(panelAppId)) << "active: " << testKwin().focusedAppId();
    FakeInputTestKeyboard keyboard;
    keyboard.press("Escape");
    EXPECT_TRUE(testKwin().waitForFocus(target.appId()));
}

} // namespace
} // namespace wordlark::test
