// KWin's keyboard layouts as input sources, kept as KWin tells them over
// D-Bus, against a real headless KWin with the layouts "us,ru".

#include "event_loop.h"
#include "fake_platform.h"
#include "input_source_contract.h"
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

// KWin's layouts "us,ru"; the layout the keyboard is on is KWin's own
// answer, asked once KWin has answered the switches sent.
struct KdeLayoutsInputSourceTraits {
    bool switchElsewhere(const InputSourcePort::SourceId& id)
    {
        return testKwin().setLayout(id == latin ? 0 : 1);
    }
    InputSourcePort& port() { return sources; }
    std::optional<InputSourcePort::SourceId> keyboardSource()
    {
        bool switched = false;
        const Subscription waiting = layouts.whenSwitched([&] { switched = true; });
        EXPECT_TRUE(spinUntil([&] { return switched; }));
        return sourceOfLayout(testKwin().activeLayout(), latin, other);
    }
    // Indexes out of range or of the other layout, names of no layout.
    static std::vector<std::string> strayIds()
    {
        return {"0:ru", "2:ru", "1", ":ru", "x:ru", "1:ru()", "1:us", "0:us(dvorak)"};
    }

    KdeKeyboardLayouts layouts{QDBusConnection::sessionBus()};
    KdeLayoutsInputSource sources{layouts};
    const InputSourcePort::SourceId latin = us;
    const InputSourcePort::SourceId other = ru;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Kde, InputSourceContract, KdeLayoutsInputSourceTraits);

// KWin's own cases start as the contract's do, on "us" with both layouts told.
class KdeLayoutsInputSourceTest : public InputSourceContract<KdeLayoutsInputSourceTraits> {
protected:
    KdeLayoutsInputSource& sources = traits.sources;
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

// The contract selects these ids; here the questions about them are asked.
TEST_F(KdeLayoutsInputSourceTest, IdsOfLayoutsThatAreNotWhereTheySayAreNeitherLatinNorSelectable)
{
    std::vector<std::string> strays = KdeLayoutsInputSourceTraits::strayIds();
    strays.insert(strays.end(), {"2:us", "us", "0:", ""});
    for (const auto& source : strays) {
        EXPECT_FALSE(sources.isAsciiCapable(source)) << source;
        EXPECT_FALSE(sources.isSelectCapable(source)) << source;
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
