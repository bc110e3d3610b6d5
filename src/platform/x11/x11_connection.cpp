/*
 * Borrows the xcb connection from Qt's native interface, pairs it with the first screen's root
 * window, and looks up atoms on it. The struct holds plain handles, so copies share the one
 * connection and none of them closes it.
 */
#include "x11_connection.h"

#include "xcb_reply.h"

#include <QGuiApplication>

namespace wordlark::x11 {

std::optional<X11Connection> X11Connection::fromQt()
{
    auto* application = qGuiApp;
    if (application == nullptr)
        return std::nullopt;
    auto* native = application->nativeInterface<QNativeInterface::QX11Application>();
    if (native == nullptr || native->connection() == nullptr)
        return std::nullopt;
    X11Connection result;
    result.connection = native->connection();
    const xcb_setup_t* setup = xcb_get_setup(result.connection);
    if (setup == nullptr)
        return std::nullopt;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (screens.rem == 0)
        return std::nullopt;
    result.root = screens.data->root;
    return result;
}

xcb_atom_t X11Connection::atom(std::string_view name) const
{
    // Nothing is cached here: each call waits for a server round trip.
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace wordlark::x11
