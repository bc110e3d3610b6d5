#pragma once

#include <cstdint>

namespace wordlark::wayland {

// Wordlark's own windows beside other programs' on Wayland, where the
// compositor says little about either.

// Whether one of Wordlark's own windows holds the keyboard: the compositor
// tells Qt's connection, not Wordlark's own, where the keyboard is.
bool qtWindowHoldsKeyboard(std::uint64_t windowId);

// Whether one of Wordlark's own windows is shown. Qt knows that at once; it
// makes a window that got the keyboard its focus window only after a round
// trip to the compositor, and keys typed into it may come before.
bool qtWindowShown();

// Other programs' windows are numbered from here, above every id Qt gives
// Wordlark's own (small numbers or addresses): the same port is asked about
// both, and a request meant for the panel must never reach another window.
inline constexpr std::uint64_t firstForeignWindowId = std::uint64_t{1} << 63;

} // namespace wordlark::wayland
