#pragma once

#include "key_down_event.h"
#include "port.h"
#include "subscription.h"

#include <functional>

namespace wordlark {

// Local key-down monitors: handlers that see every key press addressed to this
// application's windows before the windows process it.
class KeyMonitorPort : public Port {
public:
    // Returns true to let the press go on to the window, false to drop it.
    using Handler = std::function<bool(const KeyDownEvent&)>;

    // The monitor runs while the subscription lives; an empty subscription
    // when the platform offers no key events.
    virtual Subscription addLocalMonitor(Handler handler) = 0;
};

} // namespace wordlark
