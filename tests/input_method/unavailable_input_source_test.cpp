// Where the compositor offers no layout switching: the port that says so,
// alone and behind the input method frameworks' port with no framework
// running (as GNOME and wlroots compositors other than sway have them).

#include "input_method_input_source.h"
#include "no_input_source_contract.h"
#include "private_session_bus.h"
#include "unavailable_input_source.h"

#include <gtest/gtest.h>

namespace wordlark::test {
namespace {

constexpr const char* noSwitching = "This desktop offers no way to switch keyboard layouts.";

struct UnavailableInputSourceTraits {
    static constexpr const char* name = "Alone";
    InputSourcePort& port() { return source; }

    wayland::UnavailableInputSource source{noSwitching};
    const std::string reason = noSwitching;
};

// A session bus of the program's own on which no framework runs, made before
// Qt connects to a session bus: Qt keeps its first connection.
PrivateSessionBus& sessionBusWithoutFrameworks()
{
    static PrivateSessionBus bus;
    return bus;
}

struct FrameworkFrontTraits {
    static constexpr const char* name = "BehindTheFrameworks";
    InputSourcePort& port() { return front; }

    PrivateSessionBus& bus = sessionBusWithoutFrameworks();
    wayland::UnavailableInputSource layouts{noSwitching};
    input_method::InputMethodInputSource front{layouts};
    const std::string reason = noSwitching;
};

struct PortNames {
    template <typename Traits> static std::string GetName(int) { return Traits::name; }
};

using Ports = testing::Types<UnavailableInputSourceTraits, FrameworkFrontTraits>;
INSTANTIATE_TYPED_TEST_SUITE_P(Unavailable, NoInputSourceContract, Ports, PortNames);

} // namespace
} // namespace wordlark::test
