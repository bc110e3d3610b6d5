#pragma once

#include "wayland_globals.h"

#include <optional>

namespace wordlark {

// What Wordlark learnt of the session before choosing a back-end.
struct DesktopProbe {
    // What the Wayland compositor offers, asked on a connection of Wordlark's
    // own; none in an X11 session or where no compositor answered.
    std::optional<WaylandGlobals> wayland;
};

} // namespace wordlark
