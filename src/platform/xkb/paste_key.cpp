/*
 * Searches a keymap for the key that produces Ctrl+V. The layouts are tried in turn, the active
 * one first, and the AB04 position is considered only after every layout has failed to offer a v.
 */
#include "paste_key.h"

#include "latin_letters.h"

#include <algorithm>
#include <vector>

namespace wordlark::xkb {

namespace {

constexpr xkb_keycode_t firstKey = 8;
constexpr xkb_keycode_t lastKey = 255;

xkb_keysym_t levelOneKeysym(xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t layout)
{
    const xkb_keysym_t* symbols = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, key, layout, 0, &symbols);
    return count > 0 ? symbols[0] : XKB_KEY_NoSymbol;
}

std::optional<xkb_keycode_t> keyTyping(xkb_keymap* keymap, xkb_keysym_t keysym,
                                       xkb_layout_index_t layout)
{
    const xkb_keycode_t last = std::min(xkb_keymap_max_keycode(keymap), lastKey);
    // Keymaps can hold codes above 255, so the scan is cut to the allowed range. The lowest
    // matching key wins.
    for (xkb_keycode_t key = std::max(xkb_keymap_min_keycode(keymap), firstKey); key <= last;
         ++key) {
        // xkbcommon wraps a layout index the key lacks back into range, which would credit one
        // layout with another's symbols.
        if (layout < xkb_keymap_num_layouts_for_key(keymap, key) &&
            levelOneKeysym(keymap, key, layout) == keysym)
            return key;
    }
    return std::nullopt;
}

} // namespace

std::optional<xkb_keycode_t> keyForPasteV(xkb_keymap* keymap,
                                          std::optional<xkb_layout_index_t> activeLayout)
{
    if (keymap == nullptr)
        return std::nullopt;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts(keymap);
    std::vector<xkb_layout_index_t> order;
    // With "us,ru" and ru active the order is 1, 0, 1: the repeat finds nothing new, and v comes
    // from layout 0.
    if (activeLayout)
        order.push_back(*activeLayout);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout)
        order.push_back(layout);
    for (const xkb_layout_index_t layout : order) {
        if (const auto key = keyTyping(keymap, XKB_KEY_v, layout))
            return key;
    }
    const xkb_keycode_t position = xkb_keymap_key_by_name(keymap, "AB04");
    // XKB_KEYCODE_INVALID is the largest 32-bit value, so this also catches a keymap without AB04.
    if (position < firstKey || position > lastKey)
        return std::nullopt;
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        if (isLatinLetter(levelOneKeysym(keymap, position, layout)))
            return position;
    }
    return std::nullopt;
}

} // namespace wordlark::xkb
