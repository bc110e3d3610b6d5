#pragma once

#include "main_queue_port.h"

namespace wordlark {

// Tasks run as queued calls on the application object: each on a later turn
// of the GUI thread's event loop, in the order they were posted.
class QtMainQueue final : public MainQueuePort {
public:
    void post(std::function<void()> task) override;
};

} // namespace wordlark
