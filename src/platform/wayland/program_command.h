#pragma once

#include <string>

namespace wordlark::wayland {

// The program as the desktop should start it from a key binding: by name
// when that finds this very program on the PATH, else by its full path (a
// build, say).
std::string programCommand();

} // namespace wordlark::wayland
