/*
 * Tests whether a layout can type the whole alphabet without modifiers, by collecting the
 * level-one letters of 33 named keys and checking that all 26 turned up.
 */
#include "latin_letters.h"

#include <array>
#include <bitset>
#include <string>

namespace wordlark::xkb {

namespace {

// The three letter rows of the main key block, wide enough for layouts that
// move letters about (Dvorak, AZERTY, Turkish F).
const std::array<std::string, 33> letterKeys = [] {
    std::array<std::string, 33> names;
    std::size_t next = 0;
    // Key names have two digits, so AD runs from AD01 to AD12; the rows' 12 + 11 + 10 keys fill
    // the array exactly.
    const auto addRow = [&](const char* row, int count) {
        for (int i = 1; i <= count; ++i)
            names[next++] = std::string(row) + (i < 10 ? "0" : "") + std::to_string(i);
    };
    addRow("AD", 12);
    addRow("AC", 11);
    addRow("AB", 10);
    return names;
}();

} // namespace

bool isLatinLetter(xkb_keysym_t keysym)
{
    return (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) ||
           (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z);
}

bool layoutTypesLatinLetters(xkb_keymap* keymap, xkb_layout_index_t layout)
{
    if (keymap == nullptr || layout >= xkb_keymap_num_layouts(keymap))
        return false;
    std::bitset<26> letters;
    for (const auto& name : letterKeys) {
        const xkb_keycode_t key = xkb_keymap_key_by_name(keymap, name.c_str());
        if (key == XKB_KEYCODE_INVALID)
            continue;
        const xkb_keysym_t* symbols = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap, key, layout, 0, &symbols) < 1)
            continue;
        // Case is folded, so Q and q both set bit 16. A letter found on two keys counts once.
        if (isLatinLetter(symbols[0]))
            letters.set(xkb_keysym_to_lower(symbols[0]) - XKB_KEY_a);
    }
    return letters.all();
}

} // namespace wordlark::xkb
