#pragma once

namespace wordlark {
struct PortProvider;
}

namespace wordlark::wayland {

// The paste chord typed on a virtual keyboard of Wordlark's own, where the
// compositor offers zwp_virtual_keyboard_manager_v1 (WaylandKeystroke,
// WaylandAccessibility).
const PortProvider& virtualKeyboardKeys();
// Other programs' windows through wlr foreign-toplevel management, where the
// compositor offers it (WaylandWorkspace).
const PortProvider& foreignToplevelWindows();

} // namespace wordlark::wayland
