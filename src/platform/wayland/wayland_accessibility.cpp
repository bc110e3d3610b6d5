/*
 * Equates being trusted with the keystroke object being able to type.
 */
#include "wayland_accessibility.h"

#include "wayland_keystroke.h"

namespace wordlark::wayland {

bool WaylandAccessibility::isTrusted(bool)
{
    return m_keystroke.canType();
}

} // namespace wordlark::wayland
