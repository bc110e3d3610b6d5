#pragma once

namespace wordlark {
class DesktopBackend;
}

namespace wordlark::x11 {

// X11: the session's own X server, or XWayland in a Wayland session no
// Wayland back-end serves, where the hot key and the paste reach X11 windows
// only.
const DesktopBackend& x11Backend();

} // namespace wordlark::x11
