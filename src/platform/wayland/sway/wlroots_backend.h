#pragma once

namespace wordlark {
class DesktopBackend;
}

namespace wordlark::wayland {

// wlroots compositors (sway, Hyprland, river...): the ones that offer any
// client both other programs' windows and a virtual keyboard. The hot key is
// the compositor's binding of `wordlark --open`; keyboard layouts are
// switched through sway's IPC where sway runs.
const DesktopBackend& wlrootsBackend();

} // namespace wordlark::wayland
