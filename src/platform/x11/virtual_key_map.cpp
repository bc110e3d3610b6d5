/*
 * Translates between virtual key codes and X key codes by way of XKB key names, and works out what
 * a key types from its level-one keysym. The text and modifier queries share one lookup, which
 * fits the requested group to the groups the key has.
 */
#include "virtual_key_map.h"

#include "virtual_key_table.h"

#include <array>
#include <string_view>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace wordlark::x11 {

namespace {

bool isControlText(std::string_view text)
{
    // Bytes of 0x80 and above count as printable, so a multi-byte UTF-8 character such as "é"
    // (0xC3 0xA9) is text. An empty string counts as control text.
    for (const char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value != 0x7F)
            return false;
    }
    return true;
}

} // namespace

std::optional<xcb_keycode_t> VirtualKeyMap::keycode(std::uint32_t virtualKeyCode) const
{
    const auto name = VirtualKeyTable::keyName(virtualKeyCode);
    if (!name)
        return std::nullopt;
    return m_keymap.keycode(*name);
}

std::optional<std::uint16_t> VirtualKeyMap::virtualKeyCode(xcb_keycode_t keycode) const
{
    xkb_keymap* keymap = m_keymap.keymap();
    const char* name = keymap == nullptr ? nullptr : xkb_keymap_key_get_name(keymap, keycode);
    if (name == nullptr)
        return std::nullopt;
    return VirtualKeyTable::virtualKeyCode(name);
}

xkb_keysym_t VirtualKeyMap::levelOneKeysym(xcb_keycode_t keycode, std::uint32_t group) const
{
    xkb_keymap* keymap = m_keymap.keymap();
    if (keymap == nullptr)
        return XKB_KEY_NoSymbol;
    const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(keymap, keycode);
    // Also keeps the modulo below from dividing by zero.
    if (groups == 0)
        return XKB_KEY_NoSymbol;
    // A key with 2 groups asked for group 3 answers with group 3 % 2 = 1.
    return m_keymap.levelOneKeysym(keycode, group % groups);
}

std::optional<std::string> VirtualKeyMap::levelOneText(xcb_keycode_t keycode,
                                                       std::uint32_t group) const
{
    const xkb_keysym_t keysym = levelOneKeysym(keycode, group);
    if (keysym == XKB_KEY_NoSymbol)
        return std::nullopt;
    std::array<char, 64> buffer{};
    // The size counts the terminating zero; 0 means no text.
    const int size = xkb_keysym_to_utf8(keysym, buffer.data(), buffer.size());
    // "a" gives size 2, of which one byte is kept. A negative size, for a buffer too small, ends
    // here too.
    if (size <= 1)
        return std::nullopt;
    std::string text(buffer.data(), static_cast<std::size_t>(size - 1));
    if (isControlText(text))
        return std::nullopt;
    return text;
}

bool VirtualKeyMap::isModifierKeysym(xcb_keycode_t keycode, std::uint32_t group) const
{
    const xkb_keysym_t keysym = levelOneKeysym(keycode, group);
    // The first range runs through Shift, Control, Caps Lock, Meta, Alt, Super and Hyper; the ISO
    // range holds the level and group shifts. The three keysyms named singly lie outside both.
    return (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R) ||
           (keysym >= XKB_KEY_ISO_Lock && keysym <= XKB_KEY_ISO_Level5_Lock) ||
           keysym == XKB_KEY_Mode_switch || keysym == XKB_KEY_Num_Lock ||
           keysym == XKB_KEY_Scroll_Lock;
}

} // namespace wordlark::x11
