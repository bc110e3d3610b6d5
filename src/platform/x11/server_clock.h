#pragma once

#include <xcb/xcb.h>

namespace wordlark::x11 {

// Reads the X server's current time, which requests such as _NET_ACTIVE_WINDOW
// need to be taken as recent. It has a connection and a hidden window of its
// own: the time comes with an event, and waiting for that event on Qt's
// connection would take events away from Qt.
class ServerClock {
public:
    // Connects to $DISPLAY, the display Qt uses unless told otherwise.
    ServerClock();
    ~ServerClock();
    ServerClock(const ServerClock&) = delete;
    ServerClock& operator=(const ServerClock&) = delete;

    // The server time now; XCB_CURRENT_TIME when the server cannot be asked.
    xcb_timestamp_t now();

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
};

} // namespace wordlark::x11
