// KWin's keyboard layouts as input sources, over D-Bus against a real
// headless KWin with the layouts "us,ru".

#include "fake_platform.h"
#include "input_source_service.h"
#include "kde_layouts_input_source.h"
#include "kde_test_main.h"
#include "platform.h"
#include "sway_session.h"

#include <QDBusConnection>
#include <chrono>
#include <gtest/gtest.h>

namespace wordlark::test {
namespace {

using wayland::KdeLayoutsInputSource;

const std::string us = "0:us";
const std::string ru = "1:ru";

class KdeLayoutsInputSourceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testKwin().setLayout(0)); }

    static std::uint32_t activeLayout() { return testKwin().activeLayout().value_or(99); }

    KdeLayoutsInputSource sources{QDBusConnection::sessionBus()};
};

TEST_F(KdeLayoutsInputSourceTest, SourcesAreKwinsLayoutsInOrder)
{
    EXPECT_EQ(sources.enabledSources(), (std::vector<std::string>{us, ru}));
    EXPECT_EQ(sources.currentSource(), us);
    ASSERT_TRUE(testKwin().setLayout(1));
    EXPECT_EQ(sources.currentSource(), ru);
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

TEST_F(KdeLayoutsInputSourceTest, SelectSwitchesKwinsLayout)
{
    sources.select(ru);
    EXPECT_EQ(activeLayout(), 1u);
    EXPECT_EQ(sources.currentSource(), ru);
    sources.select(us);
    EXPECT_EQ(activeLayout(), 0u);
    EXPECT_EQ(sources.currentSource(), us);
}

TEST_F(KdeLayoutsInputSourceTest, SelectIgnoresIdsOfNoLayout)
{
    ASSERT_TRUE(testKwin().setLayout(1));
    for (const std::string source : {"0:ru", "2:ru", "1", ":ru", "x:ru", "1:ru()", ""}) {
        sources.select(source);
        EXPECT_EQ(activeLayout(), 1u) << source;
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
        InputSourceService service;
        service.switchToRomanInputSourceIfNeeded();
        EXPECT_EQ(activeLayout(), 0u) << userLayout;
        service.restoreInputSourceIfNeeded();
        EXPECT_EQ(activeLayout(), userLayout) << userLayout;
        EXPECT_EQ(platform.logLines(), (std::vector<std::string>{"input source switched to roman",
                                                                 "input source restored"}))
            << userLayout;
    }
}

// Each call gives up after a short wait, so that the panel never waits long.
TEST_F(KdeLayoutsInputSourceTest, WithoutAnAnsweringKwinNothingIsSelectedAndNothingHangs)
{
    ASSERT_TRUE(testKwin().setLayout(1));
    const auto expectNothing = [](KdeLayoutsInputSource& unreachable, const char* name) {
        const auto quickly = [&](const char* call, const auto& run) {
            const auto start = std::chrono::steady_clock::now();
            run();
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500))
                << name << ": " << call;
        };
        quickly("currentSource", [&] { EXPECT_EQ(unreachable.currentSource(), std::nullopt); });
        quickly("enabledSources", [&] { EXPECT_TRUE(unreachable.enabledSources().empty()); });
        quickly("isAsciiCapable", [&] { EXPECT_FALSE(unreachable.isAsciiCapable(us)); });
        quickly("isSelectCapable", [&] { EXPECT_FALSE(unreachable.isSelectCapable(us)); });
        quickly("select", [&] { unreachable.select(us); });
    };
    {
        KdeLayoutsInputSource noBus(QDBusConnection("wordlark-no-bus"));
        expectNothing(noBus, "no session bus");
    }
    testKwin().setFrozen(true);
    expectNothing(sources, "a KWin that does not answer");
    testKwin().setFrozen(false);
    EXPECT_EQ(activeLayout(), 1u);
}

} // namespace
} // namespace wordlark::test
