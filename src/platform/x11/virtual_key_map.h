#pragma once

#include "x11_keymap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <xcb/xcb.h>

namespace wordlark::x11 {

// Virtual key codes (key positions, through VirtualKeyTable) to and from the
// X key codes of the current keymap, and what a key types.
class VirtualKeyMap {
public:
    explicit VirtualKeyMap(X11Keymap& keymap) : m_keymap(keymap) {}

    // None when the code has no position or the keymap lacks the key; never 0,
    // which the server would take for any key at all.
    std::optional<xcb_keycode_t> keycode(std::uint32_t virtualKeyCode) const;
    std::optional<std::uint16_t> virtualKeyCode(xcb_keycode_t keycode) const;

    // The text of the key's level-one keysym in the group (a group the key
    // lacks wraps, as XKB does). None for keysyms without text and for control
    // characters (Return, Escape, Tab...), which show nothing.
    std::optional<std::string> levelOneText(xcb_keycode_t keycode, std::uint32_t group) const;
    // Whether the key's level-one keysym is a modifier or lock key (Shift_L,
    // Super_L, Num_Lock, ISO_Level3_Shift...).
    bool isModifierKeysym(xcb_keycode_t keycode, std::uint32_t group) const;

private:
    xkb_keysym_t levelOneKeysym(xcb_keycode_t keycode, std::uint32_t group) const;

    X11Keymap& m_keymap;
};

} // namespace wordlark::x11
