/*
 * Turns text such as "Super+Alt+p" into keysyms: the text is split at its plus signs, the last
 * part is looked up by xkbcommon as the key, and the parts before it go through a fixed table of
 * modifier names.
 */
#include "key_combination.h"

#include <stdexcept>
#include <string>
#include <xkbcommon/xkbcommon.h>

namespace wordlark::test {

namespace {

std::uint32_t modifierKeysym(std::string_view name)
{
    if (name == "Super")
        return XKB_KEY_Super_L;
    if (name == "Alt")
        return XKB_KEY_Alt_L;
    if (name == "Ctrl" || name == "Control")
        return XKB_KEY_Control_L;
    if (name == "Shift")
        return XKB_KEY_Shift_L;
    throw std::invalid_argument("no such modifier: " + std::string(name));
}

} // namespace

KeyCombination parseKeyCombination(std::string_view combination)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t plus = combination.find('+', start);
        // A trailing "+" is the key itself ("Ctrl++").
        if (plus == std::string_view::npos || plus + 1 == combination.size()) {
            parts.push_back(combination.substr(start));
            break;
        }
        parts.push_back(combination.substr(start, plus - start));
        start = plus + 1;
    }
    // The loop pushes a part even for empty text, so back() has one to read.
    const std::string keyName(parts.back());
    parts.pop_back();
    // The exact name goes first because case can tell keysyms apart, as with "p" and "P"; the
    // looser lookup then lets "return" match Return.
    xkb_keysym_t keysym = xkb_keysym_from_name(keyName.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol)
        keysym = xkb_keysym_from_name(keyName.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (keysym == XKB_KEY_NoSymbol)
        throw std::invalid_argument("no such key: " + keyName);

    KeyCombination result;
    for (const auto name : parts)
        result.modifiers.push_back(modifierKeysym(name));
    result.key = keysym;
    return result;
}

} // namespace wordlark::test
