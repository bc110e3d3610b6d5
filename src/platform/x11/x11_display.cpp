/*
 * Holds the X11 state the ports share and keeps it current from the events on Qt's connection. A
 * keymap change marks the cached mappings as outdated, and the modifier mapping is read again only
 * when next asked for. Atoms and the clock are likewise fetched on first use.
 */
#include "x11_display.h"

#include "xcb_reply.h"

#include <QGuiApplication>

namespace wordlark::x11 {

std::unique_ptr<X11Display> X11Display::fromQt()
{
    auto* application = qGuiApp;
    if (application == nullptr)
        return nullptr;
    auto* native = application->nativeInterface<QNativeInterface::QX11Application>();
    if (native == nullptr || native->connection() == nullptr)
        return nullptr;
    xcb_connection_t* connection = native->connection();
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup == nullptr)
        return nullptr;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (screens.rem == 0)
        return nullptr;
    return std::unique_ptr<X11Display>(new X11Display(connection, screens.data->root));
}

// The filter's callback captures this, so the object must stay at one address; it lives on the
// heap and cannot be copied.
X11Display::X11Display(xcb_connection_t* connection, xcb_window_t root)
    : m_connection(connection), m_root(root), m_keymap(connection),
      m_filter([this](const xcb_generic_event_t& event) { return handleEvent(event); })
{
}

xcb_atom_t X11Display::atom(std::string_view name)
{
    if (const auto found = m_atoms.find(name); found != m_atoms.end())
        return found->second;
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.data()),
        nullptr));
    if (!reply)
        return XCB_ATOM_NONE; // not cached: the next call asks again
    // An atom keeps its value for as long as the server runs, so entries need no invalidation.
    m_atoms.emplace(std::string(name), reply->atom);
    return reply->atom;
}

const std::optional<ModifierMapping>& X11Display::modifierMapping()
{
    if (m_modifierMappingStale) {
        m_modifierMapping = ModifierMapping::read(m_connection);
        // A failed read leaves the mapping stale, so the next call tries again.
        m_modifierMappingStale = !m_modifierMapping;
    }
    return m_modifierMapping;
}

xcb_timestamp_t X11Display::serverTime()
{
    // Made on first use: it opens a connection of its own.
    if (!m_clock)
        m_clock = std::make_unique<ServerClock>();
    return m_clock->now();
}

bool X11Display::handleEvent(const xcb_generic_event_t& event)
{
    if (m_keymap.isChangeEvent(event)) {
        // Both caches are marked before the observers run, so an observer that asks for a mapping
        // gets the new one.
        m_keymap.invalidate();
        m_modifierMappingStale = true;
        ++m_keymapChangeCount;
        m_keymapChanged.notify();
    }
    // Keymap changes are passed on too, so the handlers still see them.
    return m_handlers.dispatch(event);
}

} // namespace wordlark::x11
