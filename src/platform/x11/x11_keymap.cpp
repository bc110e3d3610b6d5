/*
 * Reads the core keyboard's keymap through xkbcommon and answers lookups from a cached copy. The
 * lookups go through keymap(), which reads again once the copy is marked stale; isChangeEvent()
 * tells the caller when to mark it. The locked group is not cached: lockedGroup() asks the server
 * on each call. With no keymap, the lookups return empty values, zero or no symbol.
 */
#include "x11_keymap.h"

#include "xcb_reply.h"

#include <algorithm>
#include <xkbcommon/xkbcommon-x11.h>

// xcb/xkb.h names a struct member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace wordlark::x11 {

namespace {

constexpr std::uint16_t keymapEvents =
    XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
// Passed both as the map parts to affect and as the parts wanted, so a change to any of them is
// reported.
constexpr std::uint16_t allMapParts = 0xff;

} // namespace

X11Keymap::X11Keymap(xcb_connection_t* connection)
    : m_connection(connection), m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
{
    // Without XKB on the server, every XKB request would end the connection.
    m_hasXkb = xkb_x11_setup_xkb_extension(
                   m_connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 1;
    if (!m_hasXkb)
        return;
    if (const auto* extension = xcb_get_extension_data(m_connection, &xcb_xkb_id))
        m_xkbFirstEvent = extension->first_event;
    // Selection is per client: only these bits are touched, Qt's stay as they are.
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(
        m_connection,
        xcb_xkb_select_events_checked(m_connection, XCB_XKB_ID_USE_CORE_KBD, keymapEvents, 0,
                                      keymapEvents, allMapParts, allMapParts, nullptr)));
    // Without the events the keymap is still read once; a failure here is not fatal.
    static_cast<void>(error);
}

xkb_keymap* X11Keymap::keymap()
{
    // The flag is cleared only by a successful read, so a failed one is tried again on the next
    // call. When no device is found the previous keymap stays in use, while a failed read from the
    // device drops it. The returned pointer belongs to m_keymap and may dangle after a later
    // reread.
    if (m_stale && m_hasXkb && m_context) {
        const std::int32_t device = xkb_x11_get_core_keyboard_device_id(m_connection);
        if (device >= 0) {
            m_keymap.reset(xkb_x11_keymap_new_from_device(m_context.get(), m_connection, device,
                                                          XKB_KEYMAP_COMPILE_NO_FLAGS));
            m_stale = m_keymap == nullptr;
        }
    }
    return m_keymap.get();
}

std::optional<xcb_keycode_t> X11Keymap::keycode(std::string_view keyName)
{
    xkb_keymap* current = keymap();
    if (current == nullptr)
        return std::nullopt;
    // The string copy supplies the terminating null that a string_view need not have.
    const xkb_keycode_t key = xkb_keymap_key_by_name(current, std::string(keyName).c_str());
    // X keycodes are 8..255; anything else (XKB_KEYCODE_INVALID) is no key.
    if (key < 8 || key > 255)
        return std::nullopt;
    return static_cast<xcb_keycode_t>(key);
}

std::uint32_t X11Keymap::groupCount()
{
    xkb_keymap* current = keymap();
    return current == nullptr ? 0 : xkb_keymap_num_layouts(current);
}

std::string X11Keymap::groupName(std::uint32_t group)
{
    xkb_keymap* current = keymap();
    if (current == nullptr || group >= xkb_keymap_num_layouts(current))
        return {};
    const char* name = xkb_keymap_layout_get_name(current, group);
    return name == nullptr ? std::string() : std::string(name);
}

xkb_keysym_t X11Keymap::levelOneKeysym(xcb_keycode_t key, std::uint32_t group)
{
    xkb_keymap* current = keymap();
    if (current == nullptr)
        return XKB_KEY_NoSymbol;
    const xkb_keysym_t* symbols = nullptr;
    // Level 0 here is what X calls level one. The symbols stay owned by the keymap and are not
    // freed.
    const int count = xkb_keymap_key_get_syms_by_level(current, key, group, 0, &symbols);
    return count > 0 ? symbols[0] : XKB_KEY_NoSymbol;
}

std::optional<xcb_keycode_t> X11Keymap::keyTyping(xkb_keysym_t keysym, std::uint32_t group)
{
    xkb_keymap* current = keymap();
    if (current == nullptr)
        return std::nullopt;
    const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(current), 255);
    // The counter is wider than an X key code on purpose: with last at 255 it must reach 256 to
    // end the loop, where an 8-bit one would wrap to 0. When several keys type the keysym, the
    // lowest key code wins.
    for (xkb_keycode_t key = std::max<xkb_keycode_t>(xkb_keymap_min_keycode(current), 8);
         key <= last; ++key) {
        // xkbcommon brings a group beyond a key's own layouts back into range. Without this test a
        // key with a single layout would also match for group 1.
        if (group < xkb_keymap_num_layouts_for_key(current, key) &&
            levelOneKeysym(static_cast<xcb_keycode_t>(key), group) == keysym)
            return static_cast<xcb_keycode_t>(key);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> X11Keymap::lockedGroup()
{
    // A keymap means XKB is there; without it the request would end the connection.
    const std::uint32_t count = groupCount();
    if (count == 0)
        return std::nullopt;
    const XcbReply<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(
        m_connection, xcb_xkb_get_state(m_connection, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    if (!state)
        return std::nullopt;
    // With two groups, a lock on 3 gives 1. The early return for a count of zero keeps this
    // division valid.
    return state->lockedGroup % count;
}

bool X11Keymap::isChangeEvent(const xcb_generic_event_t& event) const
{
    const std::uint8_t type = event.response_type & 0x7f;
    // A pointer mapping change concerns buttons only, so it does not make the keymap stale.
    if (type == XCB_MAPPING_NOTIFY)
        return reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request !=
               XCB_MAPPING_POINTER;
    // Without XKB the stored event base stays 0, which is the type of an error, so the flag has to
    // be tested as well.
    if (m_hasXkb && type == m_xkbFirstEvent) {
        // Every XKB event carries its kind in the second byte.
        const std::uint8_t xkbType = event.pad0;
        // Other XKB kinds, such as a state change when the group is switched, leave the keymap
        // itself unchanged and need no new read.
        return xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY;
    }
    return false;
}

} // namespace wordlark::x11
