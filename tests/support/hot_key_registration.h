#pragma once

#include "hot_key_port.h"

#include <functional>
#include <memory>
#include <optional>

namespace wordlark::test {

// A registration with a hot key port and the outcome it was told, the last
// one, whether the port told it inside the call or later.
struct HotKeyRegistration {
    Subscription subscription;
    std::shared_ptr<std::optional<HotKeyPort::Outcome>> outcome =
        std::make_shared<std::optional<HotKeyPort::Outcome>>();

    bool answered() const { return outcome->has_value(); }
    bool granted() const { return answered() && !(*outcome)->refusal; }
    std::optional<HotKeyRefusal> refusal() const
    {
        return answered() ? (*outcome)->refusal : std::nullopt;
    }
};

inline HotKeyRegistration registerHotKey(
    HotKeyPort& port, std::uint32_t keyCode, std::uint32_t modifiers,
    std::function<void()> onPressed = [] {})
{
    HotKeyRegistration registration;
    registration.subscription = port.registerHotKey(
        keyCode, modifiers, std::move(onPressed),
        [outcome = registration.outcome](const HotKeyPort::Outcome& told) { *outcome = told; });
    return registration;
}

} // namespace wordlark::test
