#pragma once

#include "main_queue_port.h"

namespace wordlark {

// Tasks run as queued calls on the application object: each on a later turn
// of the GUI thread's event loop, in the order they were posted. Delayed
// tasks run from precise single-shot timers, which never fire early.
class QtMainQueue final : public MainQueuePort {
public:
    void post(std::function<void()> task) override;
    Subscription postAfter(std::chrono::milliseconds delay, std::function<void()> task) override;
};

} // namespace wordlark
