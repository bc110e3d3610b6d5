// The KDE test support against a real headless KWin: what the fake input
// keyboard types arrives, exactly, in native Qt and GTK windows, through
// KWin's active layout; the active window is reported as KWin moves the
// focus.

#include "fake_input_test_keyboard.h"
#include "kde_test_main.h"
#include "sway_session.h"
#include "wayland_target_window.h"

#include <gtest/gtest.h>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;

class KwinTargetTest : public testing::TestWithParam<Toolkit> {
protected:
    void SetUp() override { ASSERT_TRUE(testKwin().setLayout(0)); }
};

TEST_P(KwinTargetTest, TypedTextArrivesExactly)
{
    FakeInputTestKeyboard keyboard;
    WaylandTargetWindow target(testKwin(), GetParam(),
                               std::string("wordlark.target.") + toolkitName(GetParam()));
    EXPECT_EQ(testKwin().focusedAppId(), target.appId());

    const std::string text = "Hello, KWin! ~(a_b) 42?";
    keyboard.type(text);
    keyboard.press("Return");
    keyboard.press("Tab");
    EXPECT_TRUE(waitUntil([&] { return target.text() == text + "\n\t"; }))
        << "the target holds \"" << target.text() << "\"";
}

// KWin types fake keys with the layout it has active, as a paste chord sent
// while the user's layout is Russian would be.
TEST_P(KwinTargetTest, KeysFollowKwinsActiveLayout)
{
    FakeInputTestKeyboard keyboard;
    WaylandTargetWindow target(testKwin(), GetParam(),
                               std::string("wordlark.layout.") + toolkitName(GetParam()));
    ASSERT_TRUE(testKwin().setLayout(1));
    EXPECT_EQ(testKwin().activeLayout(), 1u);
    keyboard.type("ghbdtn");
    ASSERT_TRUE(testKwin().setLayout(0));
    keyboard.type("!");
    EXPECT_TRUE(waitUntil([&] { return target.text() == "привет!"; }))
        << "the target holds \"" << target.text() << "\"";
}

INSTANTIATE_TEST_SUITE_P(Toolkits, KwinTargetTest, testing::Values(Toolkit::qt, Toolkit::gtk),
                         [](const auto& info) { return std::string(toolkitName(info.param)); });

TEST(KwinActiveWindowTest, TheReportFollowsTheFocus)
{
    WaylandTargetWindow first(testKwin(), Toolkit::qt, "wordlark.first");
    {
        WaylandTargetWindow second(testKwin(), Toolkit::gtk, "wordlark.second");
        EXPECT_EQ(testKwin().focusedAppId(), "wordlark.second");
        second.quit();
        EXPECT_TRUE(testKwin().waitForFocus("wordlark.first"))
            << testKwin().focusedAppId() << " has the focus";
    }
    first.quit();
    EXPECT_TRUE(testKwin().waitForFocus("")) << testKwin().focusedAppId() << " has the focus";
}

} // namespace
} // namespace wordlark::test
