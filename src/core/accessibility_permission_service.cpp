/*
 * Both calls go straight to the platform's accessibility port each time, so no answer is kept
 * here.
 */
#include "accessibility_permission_service.h"

#include "accessibility_port.h"
#include "platform.h"

namespace wordlark {

bool AccessibilityPermissionService::isTrusted(bool prompt) const
{
    return Platform::accessibility().isTrusted(prompt);
}

std::string AccessibilityPermissionService::advice() const
{
    return Platform::accessibility().advice();
}

} // namespace wordlark
