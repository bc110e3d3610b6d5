#pragma once

namespace wordlark {

// `wordlark --bind-gnome-shortcut`: makes the recorded hot key a GNOME custom
// shortcut that runs `wordlark --open`, through gsettings, and says what it
// did. Needs no display; the exit status of the command.
int bindGnomeShortcut(int argc, char** argv);
// `wordlark --unbind-gnome-shortcut`: removes that shortcut again.
int unbindGnomeShortcut(int argc, char** argv);

} // namespace wordlark
