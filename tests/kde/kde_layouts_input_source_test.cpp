// KWin's keyboard layouts as input sources, kept as KWin tells them over
// D-Bus, against a real headless KWin with the layouts "us,ru".

#include "event_loop.h"
#include "fake_platform.h"
#include "input_source_service.h"
#include "kde_keyboard_layouts.h"
#include "kde_layouts_input_source.h"
#include "kde_test_main.h"
#include "platform.h"
#include "sway_session.h"

#include <QDBusConnection>
#include <chrono>
#include <gtest/gtest.h>

namespace wordlark::test {
namespace {

using wayland::KdeKeyboardLayouts;
using wayland::KdeLayoutsInputSource;
using Sources = std::vector<std::string>;

const std::string us = "0:us";
const std::string ru = "1:ru";

class KdeLayoutsInputSourceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testKwin().setLayout(0));
        ASSERT_TRUE(spinUntil([&] {
            return sources.enabledSources() == Sources{us, ru} && sources.currentSource() == us;
        })) << "KWin's layouts were never told";
    }

    // KWin's active layout, asked once it has answered the switches sent.
    std::uint32_t activeLayoutOnceSwitched()
    {
        bool switched = false;
        const Subscription waiting = layouts.whenSwitched([&] { switched = true; });
        EXPECT_TRUE(spinUntil([&] { return switched; }));
        return testKwin().activeLayout().value_or(99);
    }

    KdeKeyboardLayouts layouts{QDBusConnection::sessionBus()};
    KdeLayoutsInputSource sources{layouts};
};

// A switch made elsewhere (the user's shortcut, the tray) comes with KWin's
// signal: a KWin stopped afterwards is asked nothing, so answers nothing.
TEST_F(KdeLayoutsInputSourceTest, FollowsKwinsSwitchesWithoutAskingIt)
{
    EXPECT_EQ(sources.enabledSources(), (Sources{us, ru}));
    ASSERT_TRUE(testKwin().setLayout(1));
    ASSERT_TRUE(spinUntil([&] { return sources.currentSource() == ru; }));
    testKwin().setFrozen(true);
    EXPECT_EQ(sources.currentSource(), ru);
    EXPECT_EQ(sources.enabledSources(), (Sources{us, ru}));
    testKwin().setFrozen(false);
}

// The keyboard settings change the list: KWin's signal brings the new one; with
// one layout left KWin drops its layouts service, and there are none here
// until it offers the service again.
TEST_F(KdeLayoutsInputSourceTest, FollowsKwinsListOfLayouts)
{
    struct RestoredLayouts {
        ~RestoredLayouts() { testKwin().setLayouts("us,ru"); }
    } restored;
    const struct {
        const char* layouts;
        const char* variants;
        Sources sources;
    } cases[] = {
        {"us,de,ru", "", {"0:us", "1:de", "2:ru"}},
        {"de,us", "", {"0:de", "1:us"}},
        {"us", "", {}},
        {"us,ru", "", {us, ru}},
    };
    for (const auto& [list, variants, expected] : cases) {
        ASSERT_TRUE(testKwin().setLayouts(list, variants)) << list;
        EXPECT_TRUE(spinUntil([&] { return sources.enabledSources() == expected; }))
            << list << ": " << testing::PrintToString(sources.enabledSources());
    }
    EXPECT_TRUE(spinUntil([&] { return sources.currentSource() == us; }));
}

TEST_F(KdeLayoutsInputSourceTest, OnlyLatinLayoutsWhereTheIdSaysAreAsciiCapable)
{
    const struct {
        std::string source;
        bool ascii;
        bool selectable;
    } cases[] = {
        {us, true, true},
        {ru, false, true},
        // Ids of layouts that are not (or no longer) where they say.
        {"1:us", false, false},
        {"2:us", false, false},
        {"0:us(dvorak)", false, false},
        {"us", false, false},
        {"0:", false, false},
        {"", false, false},
    };
    for (const auto& [source, ascii, selectable] : cases) {
        EXPECT_EQ(sources.isAsciiCapable(source), ascii) << source;
        EXPECT_EQ(sources.isSelectCapable(source), selectable) << source;
    }
}

// The switch is taken as done when it is sent; KWin's answer follows.
TEST_F(KdeLayoutsInputSourceTest, SelectSwitchesKwinsLayout)
{
    sources.select(ru);
    EXPECT_EQ(sources.currentSource(), ru);
    EXPECT_EQ(activeLayoutOnceSwitched(), 1u);
    EXPECT_EQ(sources.currentSource(), ru);
    sources.select(us);
    EXPECT_EQ(sources.currentSource(), us);
    EXPECT_EQ(activeLayoutOnceSwitched(), 0u);
    EXPECT_EQ(sources.currentSource(), us);
}

TEST_F(KdeLayoutsInputSourceTest, SelectIgnoresIdsOfNoLayout)
{
    ASSERT_TRUE(testKwin().setLayout(1));
    ASSERT_TRUE(spinUntil([&] { return sources.currentSource() == ru; }));
    for (const std::string source : {"0:ru", "2:ru", "1", ":ru", "x:ru", "1:ru()", ""}) {
        sources.select(source);
        EXPECT_EQ(sources.currentSource(), ru) << source;
        EXPECT_EQ(activeLayoutOnceSwitched(), 1u) << source;
    }
}

// The core's service on this port: the first Latin layout while the panel is
// open, the user's layout back afterwards.
TEST_F(KdeLayoutsInputSourceTest, TheServiceSwitchesToTheFirstLatinLayoutAndBack)
{
    for (const std::uint32_t userLayout : {1u, 0u}) {
        FakePlatform platform;
        platform.enableLogging();
        const Platform::Installation kdeInputSource{
            PlatformPorts{.preferences = &platform.preferences, .inputSource = &sources}};
        ASSERT_TRUE(testKwin().setLayout(userLayout));
        ASSERT_TRUE(
            spinUntil([&] { return sources.currentSource() == (userLayout == 0 ? us : ru); }));
        InputSourceService service;
        service.switchToRomanInputSourceIfNeeded();
        EXPECT_EQ(activeLayoutOnceSwitched(), 0u) << userLayout;
        service.restoreInputSourceIfNeeded();
        EXPECT_EQ(activeLayoutOnceSwitched(), userLayout) << userLayout;
        EXPECT_EQ(platform.logLines(), (std::vector<std::string>{"input source switched to roman",
                                                                 "input source restored"}))
            << userLayout;
    }
}

// Nothing waits for KWin: a KWin that does not answer leaves the layouts as
// it told them last, and a switch sent meanwhile goes through once it
// answers again. Without a session bus there are no layouts.
TEST_F(KdeLayoutsInputSourceTest, NothingWaitsForKwin)
{
    const auto quickly = [](const char* name, const char* call, const auto& run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500))
            << name << ": " << call;
    };
    {
        KdeKeyboardLayouts noBusLayouts(QDBusConnection("wordlark-no-bus"));
        KdeLayoutsInputSource noBus(noBusLayouts);
        const char* name = "no session bus";
        quickly(name, "currentSource", [&] { EXPECT_EQ(noBus.currentSource(), std::nullopt); });
        quickly(name, "enabledSources", [&] { EXPECT_TRUE(noBus.enabledSources().empty()); });
        quickly(name, "isAsciiCapable", [&] { EXPECT_FALSE(noBus.isAsciiCapable(us)); });
        quickly(name, "select", [&] { noBus.select(us); });
        bool switched = false;
        const Subscription waiting = noBusLayouts.whenSwitched([&] { switched = true; });
        EXPECT_TRUE(switched) << "nothing was sent, so nothing is under way";
    }

    ASSERT_TRUE(testKwin().setLayout(1));
    ASSERT_TRUE(spinUntil([&] { return sources.currentSource() == ru; }));
    testKwin().setFrozen(true);
    const char* name = "a KWin that does not answer";
    quickly(name, "currentSource", [&] { EXPECT_EQ(sources.currentSource(), ru); });
    quickly(name, "enabledSources", [&] {
        EXPECT_EQ(sources.enabledSources(), (Sources{us, ru}));
    });
    quickly(name, "isAsciiCapable", [&] { EXPECT_TRUE(sources.isAsciiCapable(us)); });
    quickly(name, "select", [&] { sources.select(us); });
    EXPECT_EQ(sources.currentSource(), us);
    testKwin().setFrozen(false);
    EXPECT_TRUE(spinUntil([] { return testKwin().activeLayout() == 0u; }));
    EXPECT_TRUE(spinUntil([&] { return sources.currentSource() == us; }));
}

} // namespace
} // namespace wordlark::test
