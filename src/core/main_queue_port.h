#pragma once

#include "port.h"
#include "subscription.h"

#include <chrono>
#include <functional>

namespace wordlark {

// Runs tasks on a later turn of the main event loop, in submission order.
class MainQueuePort : public Port {
public:
    virtual void post(std::function<void()> task) = 0;
    // Runs the task on the main event loop once the delay has passed, never
    // earlier, unless the subscription ends first.
    [[nodiscard]] virtual Subscription postAfter(std::chrono::milliseconds delay,
                                                 std::function<void()> task) = 0;
};

} // namespace wordlark
