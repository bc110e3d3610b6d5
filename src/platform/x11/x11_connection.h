#pragma once

#include <optional>
#include <string_view>
#include <xcb/xcb.h>

namespace wordlark::x11 {

// Qt's own xcb connection and the root window of its first screen. None when
// the application does not run on X11 (for example QT_QPA_PLATFORM=offscreen,
// where the native interface exists but has no connection).
struct X11Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;

    static std::optional<X11Connection> fromQt();

    // The atom for a name, created when missing; XCB_ATOM_NONE on error.
    xcb_atom_t atom(std::string_view name) const;
};

} // namespace wordlark::x11
