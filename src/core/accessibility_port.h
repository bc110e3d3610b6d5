#pragma once

#include "port.h"

namespace wordlark {

// Whether this process may post keystrokes into other applications. With
// prompt set, the platform may show its own dialog; the answer is immediate.
class AccessibilityPort : public Port {
public:
    virtual bool isTrusted(bool prompt) = 0;
};

} // namespace wordlark
