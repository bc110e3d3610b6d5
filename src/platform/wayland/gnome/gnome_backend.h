#pragma once

namespace wordlark {
class DesktopBackend;
}

namespace wordlark::gnome {

// GNOME's mutter, told by the GTK shell protocol, which no other compositor
// offers. Mutter offers ordinary clients neither other programs' windows nor
// typing, so it brings two ways of GNOME's own for any Wayland back-end:
// typing through mutter's remote desktop service, and the previous window as
// the one target. Its own ports: the hot key as the shell's version decides
// it (the portal's global shortcuts first on GNOME 48 and later, else
// GNOME's custom shortcut), and no layouts to switch.
const DesktopBackend& gnomeBackend();

} // namespace wordlark::gnome
