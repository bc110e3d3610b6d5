#pragma once

namespace wordlark {
class DesktopBackend;
}

namespace wordlark::wayland {

// KDE Plasma's KWin, told by the fake input it offers Wordlark or by
// protocols only KWin offers every client. It brings two ways for any
// Wayland back-end: typing through fake input, with the key for v from
// KWin's layouts, and KWin's windows through a script of Wordlark's. Its own
// ports: the hot key as a shortcut of the desktop portal, KWin's layouts.
const DesktopBackend& kwinBackend();

} // namespace wordlark::wayland
