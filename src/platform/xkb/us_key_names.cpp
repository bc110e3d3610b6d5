/*
 * Translates a virtual key code to a position name, then looks that up in a compiled US keymap for
 * its key code or keysym name.
 */
#include "us_key_names.h"

#include "virtual_key_table.h"

namespace wordlark::xkb {

UsKeyNames::UsKeyNames() : m_keymap(LayoutKeymap::compile("us")) {}

UsKeyNames::~UsKeyNames() = default;

std::string UsKeyNames::keysymName(std::uint32_t virtualKeyCode) const
{
    const auto code = keycode(virtualKeyCode);
    // A code is found only when the keymap exists, so it needs no check here.
    return code ? m_keymap->levelOneKeysymName(*code) : std::string();
}

std::optional<std::uint32_t> UsKeyNames::keycode(std::uint32_t virtualKeyCode) const
{
    const auto keyName = VirtualKeyTable::keyName(virtualKeyCode);
    if (!keyName || !m_keymap)
        return std::nullopt;
    return m_keymap->keycode(*keyName);
}

} // namespace wordlark::xkb
