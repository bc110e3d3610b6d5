#pragma once

#include "port.h"

#include <string>

namespace wordlark {

// Whether this process may post keystrokes into other applications. With
// prompt set, the platform may show its own dialog; the answer is immediate.
class AccessibilityPort : public Port {
public:
    virtual bool isTrusted(bool prompt) = 0;
    // What the user still has to do when it is not allowed, as a sentence;
    // empty when there is nothing to do or say.
    virtual std::string advice() { return {}; }
};

} // namespace wordlark
