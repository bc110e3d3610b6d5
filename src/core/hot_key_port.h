#pragma once

#include "port.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace wordlark {

// System-wide hot keys: key combinations that reach this application wherever
// the user works. Handlers are called inside the platform's event dispatch,
// once for each press of any registered hot key.
class HotKeyPort : public Port {
public:
    using HandlerRef = std::uint64_t;
    using HotKeyRef = std::uint64_t;

    virtual HandlerRef installHandler(std::function<void()> handler) = 0;
    virtual void removeHandler(HandlerRef handler) = 0;

    // keyCode is a virtual key code, modifiers a Carbon mask; signature and id
    // tag the hot key as this application's own. None when the system refuses
    // the combination, in which case nothing of it is active.
    virtual std::optional<HotKeyRef> registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                    std::uint32_t signature, std::uint32_t id) = 0;
    virtual void unregisterHotKey(HotKeyRef hotKey) = 0;
};

} // namespace wordlark
