#pragma once

#include <filesystem>

namespace wordlark::UserDirectories {

// $HOME, else the password database entry of the current user, else "/".
// Read anew on every call.
std::filesystem::path home();

// $XDG_CONFIG_HOME when it is an absolute path, else home()/.config.
std::filesystem::path configHome();

// $XDG_STATE_HOME when it is an absolute path, else home()/.local/state.
std::filesystem::path stateHome();

// $XDG_DATA_HOME when it is an absolute path, else home()/.local/share.
std::filesystem::path dataHome();

} // namespace wordlark::UserDirectories
