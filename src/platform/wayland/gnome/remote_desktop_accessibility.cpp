/*
 * Both answers come from the session's recorded problem, so one still starting already counts as
 * trusted.
 */
#include "remote_desktop_accessibility.h"

#include "mutter_remote_desktop.h"

namespace wordlark::gnome {

bool RemoteDesktopAccessibility::isTrusted(bool)
{
    return m_desktop.isUsable();
}

std::string RemoteDesktopAccessibility::advice()
{
    return m_desktop.problem();
}

} // namespace wordlark::gnome
