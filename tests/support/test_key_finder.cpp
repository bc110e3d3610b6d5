/*
 * Translates between key names, characters, keysyms and the keys of a keymap. parse() and
 * keysymOf() yield keysyms without needing a keymap; keyFor() then searches the finder's keymap
 * for a key that types one. The keymap pointer is borrowed and must stay valid as long as the
 * finder is used.
 */
#include "test_key_finder.h"

#include <stdexcept>
#include <string>

namespace wordlark::test {

namespace {

xkb_keysym_t modifierKeysym(std::string_view name)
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

TestKeyFinder::Key TestKeyFinder::keyFor(xkb_keysym_t keysym) const
{
    const xkb_keycode_t last = xkb_keymap_max_keycode(m_keymap);
    // Level 0 is tried before level 1, and lower keycodes first, so the first match wins. On a US
    // layout "A" is found on level 1 of its key and comes back as shifted.
    for (xkb_keycode_t key = xkb_keymap_min_keycode(m_keymap); key <= last; ++key) {
        for (xkb_level_index_t level = 0; level < 2; ++level) {
            const xkb_keysym_t* symbols = nullptr;
            if (xkb_keymap_key_get_syms_by_level(m_keymap, key, 0, level, &symbols) == 1 &&
                symbols[0] == keysym)
                return Key{key, level == 1};
        }
    }
    char name[64];
    xkb_keysym_get_name(keysym, name, sizeof name);
    throw std::invalid_argument(std::string("no key types ") + name);
}

TestKeyFinder::Combination TestKeyFinder::parse(std::string_view combination)
{
    Combination parsed;
    std::string_view keyName;
    // "Super+Alt+p" splits at 5 and 9: start moves to 6, then 10, and the rest, "p", is the key.
    for (std::size_t start = 0;;) {
        const std::size_t plus = combination.find('+', start);
        // A trailing "+" is the key itself ("Ctrl++").
        if (plus == std::string_view::npos || plus + 1 == combination.size()) {
            keyName = combination.substr(start);
            break;
        }
        parsed.modifiers.push_back(modifierKeysym(combination.substr(start, plus - start)));
        start = plus + 1;
    }
    const std::string name(keyName);
    // The exact spelling goes first because case matters for letters: "a" and "A" are different
    // keysyms. The fallback accepts spellings such as "RETURN".
    parsed.key = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (parsed.key == XKB_KEY_NoSymbol)
        parsed.key = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (parsed.key == XKB_KEY_NoSymbol)
        throw std::invalid_argument("no such key: " + name);
    return parsed;
}

// A line feed would otherwise map to the Linefeed keysym. The cast keeps a negative char from
// becoming a huge code point.
xkb_keysym_t TestKeyFinder::keysymOf(char character)
{
    return character == '\n' ? XKB_KEY_Return
                             : xkb_utf32_to_keysym(static_cast<unsigned char>(character));
}

} // namespace wordlark::test
