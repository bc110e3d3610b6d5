#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <xcb/xcb.h>

struct xkb_context;
struct xkb_keymap;

namespace wordlark::x11 {

// A snapshot of the server's current XKB keymap (xkbcommon-x11): key names,
// X key codes and the keysyms of every group.
class Keymap {
public:
    // None when the server has no XKB or the keymap cannot be read.
    static std::optional<Keymap> load(xcb_connection_t* connection);

    // The X key code of an XKB key name ("AD10"); none when this keymap has no
    // such key. Never 0.
    std::optional<xcb_keycode_t> keycode(std::string_view keyName) const;
    std::optional<std::string> keyName(xcb_keycode_t keycode) const;

    // Both directions through VirtualKeyTable.
    std::optional<xcb_keycode_t> keycodeForVirtualKeyCode(std::uint32_t virtualKeyCode) const;
    std::optional<std::uint16_t> virtualKeyCode(xcb_keycode_t keycode) const;

    // The text of the key's level-one keysym in the group (as XKB resolves an
    // out-of-range group for that key). None for keysyms without text and for
    // control characters (Return, Escape, Tab...), which have no visible text.
    std::optional<std::string> levelOneText(xcb_keycode_t keycode, std::uint32_t group) const;
    // Whether the key's level-one keysym is a modifier or lock key (Shift_L,
    // Super_L, Num_Lock, ISO_Level3_Shift...).
    bool isModifierKeysym(xcb_keycode_t keycode, std::uint32_t group) const;

private:
    struct Deleter {
        void operator()(xkb_context* context) const;
        void operator()(xkb_keymap* keymap) const;
    };

    std::uint32_t levelOneKeysym(xcb_keycode_t keycode, std::uint32_t group) const;

    std::unique_ptr<xkb_context, Deleter> m_context;
    std::unique_ptr<xkb_keymap, Deleter> m_keymap;
};

} // namespace wordlark::x11
