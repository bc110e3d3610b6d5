/*
 * Gets a timestamp from the X server by making it report a change to a property on a private
 * window. The constructor stores the window and the atom only once both requests have succeeded,
 * so a window of None marks a clock that cannot ask. Each reading appends to the property,
 * flushes, and blocks until the matching event comes back.
 */
#include "server_clock.h"

#include "xcb_reply.h"

#include <string_view>

namespace wordlark::x11 {

ServerClock::ServerClock()
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, so the destructor has something to
    // disconnect on this path too.
    if (xcb_connection_has_error(m_connection) != 0)
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return;

    constexpr std::string_view name = "_WORDLARK_TIMESTAMP";
    const auto atomCookie =
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    const xcb_window_t window = xcb_generate_id(m_connection);
    const std::uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    const auto windowCookie = xcb_create_window_checked(
        m_connection, 0, window, screens.data->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
        XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
    const XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(m_connection, atomCookie, nullptr));
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(m_connection, windowCookie));
    if (!atom || error)
        return;
    m_window = window;
    m_property = atom->atom;
}

ServerClock::~ServerClock()
{
    // Closing the connection destroys the window with it.
    xcb_disconnect(m_connection);
}

xcb_timestamp_t ServerClock::now()
{
    if (m_window == XCB_WINDOW_NONE)
        return XCB_CURRENT_TIME;
    // Appending nothing changes nothing but still makes the server send a
    // PropertyNotify, stamped with its current time.
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_property, XCB_ATOM_STRING,
                        8, 0, nullptr);
    // xcb only queues requests, and waiting for an event does not send them: without the flush the
    // loop could block forever.
    xcb_flush(m_connection);
    for (;;) {
        const XcbReply<xcb_generic_event_t> event(xcb_wait_for_event(m_connection));
        // A null event means the connection has failed, so waiting again would never bring the
        // answer.
        if (!event)
            return XCB_CURRENT_TIME;
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            continue;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (notify->window == m_window && notify->atom == m_property)
            return notify->time;
    }
}

} // namespace wordlark::x11
