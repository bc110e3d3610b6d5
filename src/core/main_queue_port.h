#pragma once

#include "port.h"

#include <functional>

namespace wordlark {

// Runs tasks on a later turn of the main event loop, in submission order.
class MainQueuePort : public Port {
public:
    virtual void post(std::function<void()> task) = 0;
};

} // namespace wordlark
