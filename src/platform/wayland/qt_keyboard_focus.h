#pragma once

#include <cstdint>

namespace wordlark::wayland {

// Whether one of Wordlark's own windows holds the keyboard: on Wayland the
// compositor tells Qt's connection, not Wordlark's own, where the keyboard is.
bool qtWindowHoldsKeyboard(std::uint64_t windowId);

} // namespace wordlark::wayland
