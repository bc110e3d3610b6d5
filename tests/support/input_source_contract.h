#pragma once

// What every input-source back-end promises, run against the real one. A
// test program includes this once and instantiates the suite with its
// back-end's traits:
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(X11, InputSourceContract, X11InputSourceTraits);
//
// A traits type sets its platform up with two sources, a Latin one first and
// a Russian one second ("us,ru", or the framework's equivalent), and offers:
//
//   SourceId latin, other;       // the two sources' ids
//   static std::vector<SourceId> strayIds();
//                                // ids of the back-end's own form that name
//                                // no source now (a wrong index, say)
//   InputSourcePort& port();
//   bool switchElsewhere(const SourceId&);
//                                // switches the keyboard as the user does
//                                // outside Wordlark (a shortcut, the tray);
//                                // false when the platform refused
//   std::optional<SourceId> keyboardSource();
//                                // the source the keyboard is on, as the
//                                // platform itself shows it (the letters a
//                                // key types, the compositor's own report),
//                                // once it has taken the switches sent
//
// The back-end's quirks (its ids, other layouts, a platform that does not
// answer) stay in its own test program.

#include "event_loop.h"
#include "fake_platform.h"
#include "input_source_port.h"
#include "input_source_service.h"
#include "platform.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace wordlark::test {

// Reads the sources and runs the event loop until they come.
inline InputSourcePort::Sources readSourcesOf(InputSourcePort& port)
{
    std::optional<InputSourcePort::Sources> answer;
    const Subscription reading =
        port.readSources([&](const InputSourcePort::Sources& sources) { answer = sources; });
    EXPECT_TRUE(spinUntil([&] { return answer.has_value(); })) << "the sources never came";
    return answer.value_or(InputSourcePort::Sources{});
}

// The source a compositor's layout index names, where the latin source is
// its layout 0 and the other its layout 1; none for another index or none.
inline std::optional<InputSourcePort::SourceId>
sourceOfLayout(std::optional<std::uint32_t> layout, const InputSourcePort::SourceId& latin,
               const InputSourcePort::SourceId& other)
{
    if (layout == 0u)
        return latin;
    if (layout == 1u)
        return other;
    return std::nullopt;
}

// The ids of the enabled sources, for comparing and printing.
inline std::vector<InputSourcePort::SourceId> idsOf(const InputSourcePort::Sources& sources)
{
    std::vector<InputSourcePort::SourceId> ids;
    for (const auto& source : sources.enabled)
        ids.push_back(source.id);
    return ids;
}

template <typename Traits> class InputSourceContract : public testing::Test {
protected:
    using SourceId = InputSourcePort::SourceId;

    // Every case starts on the Latin source, with the port knowing both. The
    // port first has its sources (a port that follows the platform's signals
    // has its subscription by then), then the keyboard goes to the Latin one.
    void SetUp() override
    {
        const std::vector<SourceId> both{traits.latin, traits.other};
        ASSERT_TRUE(spinUntil([&] { return idsOf(read()) == both; }))
            << testing::PrintToString(idsOf(read()));
        ASSERT_TRUE(traits.switchElsewhere(traits.latin));
        ASSERT_TRUE(spinUntil([&] { return read().current == traits.latin; }))
            << read().current.value_or("none");
    }

    InputSourcePort::Sources read() { return readSourcesOf(traits.port()); }

    Traits traits;
};

TYPED_TEST_SUITE_P(InputSourceContract);

TYPED_TEST_P(InputSourceContract, AReadReportsTheSourcesInOrderWithTheCurrentOneAmongThem)
{
    auto& traits = this->traits;
    const InputSourcePort::Sources sources = this->read();
    EXPECT_EQ(sources.current, traits.latin);
    EXPECT_EQ(idsOf(sources), (std::vector{traits.latin, traits.other}));
    for (const auto& source : sources.enabled)
        EXPECT_TRUE(source.selectCapable) << source.id;
}

TYPED_TEST_P(InputSourceContract, OnlyTheLatinSourceIsAsciiCapable)
{
    const InputSourcePort::Sources sources = this->read();
    ASSERT_EQ(sources.enabled.size(), 2u);
    EXPECT_TRUE(sources.enabled[0].asciiCapable) << sources.enabled[0].id;
    EXPECT_FALSE(sources.enabled[1].asciiCapable) << sources.enabled[1].id;
}

TYPED_TEST_P(InputSourceContract, AReadFollowsASwitchMadeElsewhere)
{
    auto& traits = this->traits;
    for (const auto& id : {traits.other, traits.latin}) {
        ASSERT_TRUE(traits.switchElsewhere(id));
        EXPECT_TRUE(spinUntil([&] { return this->read().current == id; })) << id;
    }
}

// Back and forth, so that a switch that only ever goes one way shows.
TYPED_TEST_P(InputSourceContract, ASelectedSourceIsCurrentAtTheNextReadAndOnTheKeyboard)
{
    auto& traits = this->traits;
    for (const auto& id : {traits.other, traits.latin, traits.other}) {
        traits.port().select(id);
        EXPECT_EQ(this->read().current, id);
        EXPECT_EQ(traits.keyboardSource(), id);
    }
}

TYPED_TEST_P(InputSourceContract, SelectingAnIdThatNamesNoSourceChangesNothing)
{
    auto& traits = this->traits;
    traits.port().select(traits.other);
    std::vector<std::string> strays{"", traits.latin + "x", "x" + traits.latin,
                                    traits.latin.substr(0, traits.latin.size() - 1)};
    for (const auto& id : traits.strayIds())
        strays.push_back(id);
    for (const auto& id : strays) {
        traits.port().select(id);
        EXPECT_EQ(this->read().current, traits.other) << '"' << id << '"';
    }
    EXPECT_EQ(traits.keyboardSource(), traits.other);
}

// A read may answer inside the call; one that answers later must not call
// back once its subscription has gone. Answers come in the order asked, so
// a second read's answer shows that the first one's time has passed.
TYPED_TEST_P(InputSourceContract, AReadEndedBeforeItsAnswerCallsNothing)
{
    InputSourcePort& port = this->traits.port();
    bool ended = false;
    bool calledAfterTheEnd = false;
    {
        const Subscription first = port.readSources([&](const InputSourcePort::Sources&) {
            calledAfterTheEnd = calledAfterTheEnd || ended;
        });
        ended = true;
    }
    EXPECT_EQ(this->read().current, this->traits.latin);
    EXPECT_FALSE(calledAfterTheEnd);
}

TYPED_TEST_P(InputSourceContract, TheSettingsGiveNoReasonWhereSourcesSwitch)
{
    EXPECT_EQ(this->traits.port().unavailableReason(), "");
}

// The core's service on this port: the Latin source while the panel is
// open, the user's source back afterwards, each step in the log; also for a
// user already on the Latin source.
TYPED_TEST_P(InputSourceContract, TheServiceSwitchesToTheLatinSourceAndBack)
{
    auto& traits = this->traits;
    for (const auto& user : {traits.other, traits.latin}) {
        FakePlatform platform;
        platform.enableLogging();
        const Platform::Installation realInputSource{
            PlatformPorts{.preferences = &platform.preferences, .inputSource = &traits.port()}};
        ASSERT_TRUE(traits.switchElsewhere(user));
        ASSERT_TRUE(spinUntil([&] { return this->read().current == user; })) << user;

        InputSourceService service;
        service.switchToRomanInputSourceIfNeeded();
        ASSERT_TRUE(spinUntil([&] { return service.savedInputSource() == user; })) << user;
        EXPECT_EQ(traits.keyboardSource(), traits.latin) << user;
        service.restoreInputSourceIfNeeded();
        EXPECT_EQ(traits.keyboardSource(), user);
        EXPECT_EQ(platform.logLines(), (std::vector<std::string>{"input source switched to roman",
                                                                 "input source restored"}))
            << user;
    }
}

REGISTER_TYPED_TEST_SUITE_P(InputSourceContract,
                            AReadReportsTheSourcesInOrderWithTheCurrentOneAmongThem,
                            OnlyTheLatinSourceIsAsciiCapable, AReadFollowsASwitchMadeElsewhere,
                            ASelectedSourceIsCurrentAtTheNextReadAndOnTheKeyboard,
                            SelectingAnIdThatNamesNoSourceChangesNothing,
                            AReadEndedBeforeItsAnswerCallsNothing,
                            TheSettingsGiveNoReasonWhereSourcesSwitch,
                            TheServiceSwitchesToTheLatinSourceAndBack);

} // namespace wordlark::test
