#pragma once

#include "key_down_event.h"
#include "port.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace wordlark {

// Local key-down monitors: handlers that see every key press addressed to this
// application's windows before the windows process it.
class KeyMonitorPort : public Port {
public:
    using Token = std::uint64_t;
    // Returns true to let the press go on to the window, false to drop it.
    using Handler = std::function<bool(const KeyDownEvent&)>;

    // None when the platform offers no key events.
    virtual std::optional<Token> addLocalMonitor(Handler handler) = 0;
    virtual void removeMonitor(Token token) = 0;
};

} // namespace wordlark
