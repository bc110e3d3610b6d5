#pragma once

#include "target_application.h"

#include <optional>
#include <xcb/xcb.h>

namespace wordlark::x11 {

// Reads windows and their properties. Every answer comes from the server
// anew; a window that is gone (or goes while it is read) reads as none.
class WindowReader {
public:
    WindowReader(xcb_connection_t* connection, xcb_atom_t netWmPid);

    bool exists(xcb_window_t window) const;
    // The window a WINDOW-typed property names; none when absent, None or unreadable.
    std::optional<xcb_window_t> windowProperty(xcb_window_t owner, xcb_atom_t property) const;
    // The window as an application: its id, _NET_WM_PID (0 when absent) and
    // the class half of WM_CLASS (none when absent).
    std::optional<TargetApplication> application(xcb_window_t window) const;
    // The ancestor of a window that is a direct child of the root (the window
    // itself when it is one); none for the root or a window that is gone.
    std::optional<xcb_window_t> topLevel(xcb_window_t window) const;

private:
    xcb_connection_t* m_connection;
    xcb_atom_t m_netWmPid;
};

} // namespace wordlark::x11
