/*
 * Copies the X server's keymap into xkbcommon objects and answers lookups from that copy, so a
 * later layout change shows only after another load. Key codes and virtual key codes are
 * translated by way of the XKB key name. Text and modifier tests both start from levelOneKeysym,
 * which settles the group before reading the unshifted symbol.
 */
#include "keymap.h"

#include "virtual_key_table.h"

#include <array>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace wordlark::x11 {

namespace {

struct StateDeleter {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};

// True when every byte is an ASCII control character, and so for empty text too. A carriage return
// (0x0D) passes; "é" (0xC3 0xA9) fails at its first byte, as UTF-8 uses bytes from 0x80 up for
// anything beyond ASCII.
bool isControlText(std::string_view text)
{
    for (const char byte : text) {
        // Where char is signed, 0xC3 would compare as -61 and count as a control character.
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value != 0x7F)
            return false;
    }
    return true;
}

} // namespace

void Keymap::Deleter::operator()(xkb_context* context) const
{
    xkb_context_unref(context);
}
void Keymap::Deleter::operator()(xkb_keymap* keymap) const
{
    xkb_keymap_unref(keymap);
}

std::optional<Keymap> Keymap::load(xcb_connection_t* connection)
{
    // Qt has set up XKB on its connection already; repeating it is harmless
    // and makes the keymap readable on any connection.
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return std::nullopt;
    // -1 when the server reports no core keyboard.
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return std::nullopt;
    Keymap keymap;
    // The whole keymap comes from the server, so the context needs neither the include paths nor
    // the environment's default layout names.
    keymap.m_context.reset(xkb_context_new(static_cast<xkb_context_flags>(
        XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
    if (!keymap.m_context)
        return std::nullopt;
    xkb_context_set_log_level(keymap.m_context.get(), XKB_LOG_LEVEL_CRITICAL);
    keymap.m_keymap.reset(xkb_x11_keymap_new_from_device(keymap.m_context.get(), connection, device,
                                                         XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap.m_keymap)
        return std::nullopt;
    return keymap;
}

std::optional<xcb_keycode_t> Keymap::keycode(std::string_view keyName) const
{
    // xkbcommon wants a zero-terminated name, which a string_view does not promise.
    const std::string name(keyName);
    const xkb_keycode_t keycode = xkb_keymap_key_by_name(m_keymap.get(), name.c_str());
    // 0 would be AnyKey to the server; X key codes never exceed 255.
    if (keycode == XKB_KEYCODE_INVALID || keycode == 0 || keycode > 255)
        return std::nullopt;
    // The range check has to come first: the cast keeps eight bits, and 300 would turn into key
    // 44.
    return static_cast<xcb_keycode_t>(keycode);
}

std::optional<std::string> Keymap::keyName(xcb_keycode_t keycode) const
{
    const char* name = xkb_keymap_key_get_name(m_keymap.get(), keycode);
    if (name == nullptr)
        return std::nullopt;
    return std::string(name);
}

std::optional<xcb_keycode_t> Keymap::keycodeForVirtualKeyCode(std::uint32_t virtualKeyCode) const
{
    const auto name = VirtualKeyTable::keyName(virtualKeyCode);
    if (!name)
        return std::nullopt;
    // None as well when the table knows the name but this keymap has no such key.
    return keycode(*name);
}

std::optional<std::uint16_t> Keymap::virtualKeyCode(xcb_keycode_t keycode) const
{
    const auto name = keyName(keycode);
    if (!name)
        return std::nullopt;
    return VirtualKeyTable::virtualKeyCode(*name);
}

std::uint32_t Keymap::levelOneKeysym(xcb_keycode_t keycode, std::uint32_t group) const
{
    const std::unique_ptr<xkb_state, StateDeleter> state(xkb_state_new(m_keymap.get()));
    if (!state)
        return XKB_KEY_NoSymbol;
    // A fresh state with no modifiers and the group as the locked layout, so whatever is held or
    // locked on the real keyboard has no influence.
    xkb_state_update_mask(state.get(), 0, 0, 0, 0, 0, group);
    // Brings the group into the key's own range. With the default wrapping, group 3 in a keymap of
    // four lands on group 1 for a key that has two.
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state.get(), keycode);
    if (layout == XKB_LAYOUT_INVALID)
        return XKB_KEY_NoSymbol;
    const xkb_keysym_t* keysyms = nullptr;
    // Level 0 is the unshifted one. A level with no keysym or with several counts as no symbol.
    if (xkb_keymap_key_get_syms_by_level(m_keymap.get(), keycode, layout, 0, &keysyms) != 1)
        return XKB_KEY_NoSymbol;
    return keysyms[0];
}

std::optional<std::string> Keymap::levelOneText(xcb_keycode_t keycode, std::uint32_t group) const
{
    const xkb_keysym_t keysym = levelOneKeysym(keycode, group);
    if (keysym == XKB_KEY_NoSymbol)
        return std::nullopt;
    std::array<char, 64> buffer{};
    const int size = xkb_keysym_to_utf8(keysym, buffer.data(), buffer.size());
    // size counts the terminating zero; 0 means no text, -1 a too small buffer.
    if (size <= 1)
        return std::nullopt;
    // Leaves out the terminating zero: "a" gives size 2 and a text of length 1.
    std::string text(buffer.data(), static_cast<std::size_t>(size - 1));
    if (isControlText(text))
        return std::nullopt;
    return text;
}

bool Keymap::isModifierKeysym(xcb_keycode_t keycode, std::uint32_t group) const
{
    const xkb_keysym_t keysym = levelOneKeysym(keycode, group);
    // The first range runs through Shift, Control, Caps Lock, Meta, Alt, Super and Hyper, the
    // second through the ISO level and group keys. The last three keysyms lie outside both.
    // NoSymbol is 0 and matches nothing.
    return (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R) ||
           (keysym >= XKB_KEY_ISO_Lock && keysym <= XKB_KEY_ISO_Level5_Lock) ||
           keysym == XKB_KEY_Mode_switch || keysym == XKB_KEY_Num_Lock ||
           keysym == XKB_KEY_Scroll_Lock;
}

} // namespace wordlark::x11
