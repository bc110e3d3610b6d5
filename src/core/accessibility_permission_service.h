#pragma once

#include <string>

namespace wordlark {

// Whether this process may post keystrokes into other applications. With
// prompt true the platform may show its own dialog; the answer never waits.
class AccessibilityPermissionService {
public:
    bool isTrusted(bool prompt) const;
    // What the user still has to do to allow it; empty when nothing.
    std::string advice() const;
};

} // namespace wordlark
