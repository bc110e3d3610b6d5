#include "us_key_names.h"

#include "virtual_key_table.h"

namespace wordlark::xkb {

UsKeyNames::UsKeyNames() : m_keymap(LayoutKeymap::compile("us")) {}

UsKeyNames::~UsKeyNames() = default;

std::string UsKeyNames::keysymName(std::uint32_t virtualKeyCode) const
{
    const auto keyName = VirtualKeyTable::keyName(virtualKeyCode);
    const auto keycode = keyName && m_keymap ? m_keymap->keycode(*keyName) : std::nullopt;
    return keycode ? m_keymap->levelOneKeysymName(*keycode) : std::string();
}

} // namespace wordlark::xkb
