#pragma once

// What an input-source port promises where nothing can be switched (a
// compositor that offers no layout switching): run against the real port. A
// test program includes this once and instantiates the suite with traits
// that offer:
//
//   InputSourcePort& port();
//   std::string reason;          // what the settings are to say
//
// The port is made afresh for every case, as the program makes it once.

#include "event_loop.h"
#include "fake_platform.h"
#include "input_source_port.h"
#include "input_source_service.h"
#include "platform.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace wordlark::test {

template <typename Traits> class NoInputSourceContract : public testing::Test {
protected:
    NoInputSourceContract() { platform.enableLogging(); }

    // Reads the sources and runs the event loop until they come.
    InputSourcePort::Sources read()
    {
        std::optional<InputSourcePort::Sources> answer;
        const Subscription reading = traits.port().readSources(
            [&](const InputSourcePort::Sources& sources) { answer = sources; });
        EXPECT_TRUE(spinUntil([&] { return answer.has_value(); })) << "the sources never came";
        return answer.value_or(InputSourcePort::Sources{.current = "no answer", .enabled = {}});
    }

    FakePlatform platform;
    Traits traits;
    const Platform::Installation realInputSource{
        PlatformPorts{.preferences = &platform.preferences, .inputSource = &traits.port()}};
};

TYPED_TEST_SUITE_P(NoInputSourceContract);

TYPED_TEST_P(NoInputSourceContract, ReadsReportNoSourceAndNothingCurrent)
{
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(this->read(), InputSourcePort::Sources{}) << "read " << round;
}

TYPED_TEST_P(NoInputSourceContract, SelectingAnythingChangesNothing)
{
    for (const std::string id : {"", "0:English (US)", "layout/0:us", "keyboard-us", "x"}) {
        this->traits.port().select(id);
        EXPECT_EQ(this->read(), InputSourcePort::Sources{}) << '"' << id << '"';
    }
}

TYPED_TEST_P(NoInputSourceContract, TheSettingsGiveTheReason)
{
    EXPECT_FALSE(this->traits.reason.empty());
    EXPECT_EQ(this->traits.port().unavailableReason(), this->traits.reason);
}

// Each time the panel opens and closes the keyboard is left as it is; the
// log says why once, not at every panel.
TYPED_TEST_P(NoInputSourceContract, TheServiceLeavesTheKeyboardAloneAndTheLogSaysWhyOnce)
{
    InputSourceService service;
    for (int panel = 0; panel < 2; ++panel) {
        service.switchToRomanInputSourceIfNeeded();
        spinUntil([&] { return !this->platform.logLines().empty(); });
        EXPECT_EQ(service.savedInputSource(), std::nullopt);
        service.restoreInputSourceIfNeeded();
    }
    EXPECT_EQ(this->platform.logLines(),
              (std::vector<std::string>{
                  "input source switch unavailable: the compositor offers no layout switching"}));
}

REGISTER_TYPED_TEST_SUITE_P(NoInputSourceContract, ReadsReportNoSourceAndNothingCurrent,
                            SelectingAnythingChangesNothing, TheSettingsGiveTheReason,
                            TheServiceLeavesTheKeyboardAloneAndTheLogSaysWhyOnce);

} // namespace wordlark::test
