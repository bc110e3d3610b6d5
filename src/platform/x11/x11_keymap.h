#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

namespace wordlark::x11 {

// The XKB keymap of the core keyboard, as the server has it now. It is read
// on first use and again on first use after invalidate(), which X11Display
// calls when the server announces a keymap change (setxkbmap, a new keyboard).
class X11Keymap {
public:
    explicit X11Keymap(xcb_connection_t* connection);
    X11Keymap(const X11Keymap&) = delete;
    X11Keymap& operator=(const X11Keymap&) = delete;

    // Null when the server offers no XKB or the keymap cannot be read.
    xkb_keymap* keymap();
    // The key with an XKB key name such as "AB04"; none when the keymap has no such key.
    std::optional<xcb_keycode_t> keycode(std::string_view keyName);
    // The groups (layouts) of the keymap, numbered from 0.
    std::uint32_t groupCount();
    std::string groupName(std::uint32_t group);
    // The first keysym of a key's level one in a group; XKB_KEY_NoSymbol when none.
    xkb_keysym_t levelOneKeysym(xcb_keycode_t key, std::uint32_t group);
    // The key whose level one types the keysym in the group; none when no key does.
    std::optional<xcb_keycode_t> keyTyping(xkb_keysym_t keysym, std::uint32_t group);
    // The group the keyboard is locked to now, in range of the keymap's
    // groups (keys wrap a lock beyond them back into range); none without XKB.
    std::optional<std::uint32_t> lockedGroup();

    // Whether the event announces a change of the keymap or of the modifier
    // mapping (core MappingNotify, XKB new-keyboard and map notifications).
    bool isChangeEvent(const xcb_generic_event_t& event) const;
    // Reads the keymap anew on next use.
    void invalidate() { m_stale = true; }

private:
    struct ContextDeleter {
        void operator()(xkb_context* context) const { xkb_context_unref(context); }
    };
    struct KeymapDeleter {
        void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
    };

    xcb_connection_t* m_connection;
    bool m_hasXkb = false;
    std::uint8_t m_xkbFirstEvent = 0;
    std::unique_ptr<xkb_context, ContextDeleter> m_context;
    std::unique_ptr<xkb_keymap, KeymapDeleter> m_keymap;
    bool m_stale = true;
};

} // namespace wordlark::x11
