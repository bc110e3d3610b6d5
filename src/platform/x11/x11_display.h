#pragma once

#include "handler_chain.h"
#include "modifier_mapping.h"
#include "observer_list.h"
#include "server_clock.h"
#include "x11_keymap.h"
#include "xcb_event_filter.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <xcb/xcb.h>

namespace wordlark::x11 {

// What every X11 port shares: Qt's xcb connection and the root window of its
// first screen, the one keymap and modifier mapping (both read anew after the
// server announces a change), an atom cache, the server's clock, and the one
// filter through which the connection's events reach the ports. Create and
// destroy it on the GUI thread while the QGuiApplication exists.
class X11Display {
public:
    // Sees an event before Qt does; returns true to take it away from Qt and
    // from the handlers after it.
    using EventHandler = std::function<bool(const xcb_generic_event_t&)>;

    // None when the application does not run on X11 (for example
    // QT_QPA_PLATFORM=offscreen, where the native interface exists but has
    // no connection).
    static std::unique_ptr<X11Display> fromQt();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    // The atom for a name, created when missing; XCB_ATOM_NONE on error.
    xcb_atom_t atom(std::string_view name);
    X11Keymap& keymap() { return m_keymap; }
    // Which modifier bits play which role; none when the server does not say.
    const std::optional<ModifierMapping>& modifierMapping();
    // The server's time now, as requests that must count as recent need it.
    xcb_timestamp_t serverTime();

    // Handlers see the events in the order they subscribed, after the
    // display has brought its own keymap and modifier mapping up to date.
    Subscription subscribeEvents(EventHandler handler)
    {
        return m_handlers.add(std::move(handler));
    }
    // Told after each announced change of the keymap or modifier mapping.
    ObserverList<>& keymapChanged() { return m_keymapChanged; }
    // How many such changes were announced so far.
    std::uint64_t keymapChangeCount() const { return m_keymapChangeCount; }

private:
    X11Display(xcb_connection_t* connection, xcb_window_t root);
    bool handleEvent(const xcb_generic_event_t& event);

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    std::map<std::string, xcb_atom_t, std::less<>> m_atoms;
    X11Keymap m_keymap;
    std::optional<ModifierMapping> m_modifierMapping;
    bool m_modifierMappingStale = true;
    std::unique_ptr<ServerClock> m_clock;
    std::uint64_t m_keymapChangeCount = 0;
    ObserverList<> m_keymapChanged;
    HandlerChain<const xcb_generic_event_t&> m_handlers;
    XcbEventFilter m_filter; // last: its handler uses the members above
};

} // namespace wordlark::x11
