#pragma once

#include <string>
#include <vector>

namespace wordlark::wayland {

// The program as the desktop should start it from a key binding: by name
// when that finds this very program on the PATH, else by its full path (a
// build, say).
std::string programCommand();

// The command line a POSIX shell splits back into these arguments: each
// argument that needs it in single quotes. Sway's exec and GNOME's custom
// shortcuts read it so (the settings daemon doubles every % before GLib
// reads the command, since gnome-settings-daemon 3.30, so GLib's field codes
// never apply and g_shell_parse_argv alone splits it); so does a terminal.
std::string shellCommandLine(const std::vector<std::string>& arguments);

} // namespace wordlark::wayland
