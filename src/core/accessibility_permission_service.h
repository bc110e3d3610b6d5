#pragma once

namespace wordlark {

// Whether this process may post keystrokes into other applications. With
// prompt true the platform may show its own dialog; the answer never waits.
class AccessibilityPermissionService {
public:
    bool isTrusted(bool prompt) const;
};

} // namespace wordlark
