/*
 * Answers whether a layout and variant pair is Latin by compiling it once and remembering the
 * result, failures included.
 */
#include "latin_layouts.h"

#include "latin_letters.h"
#include "layout_keymap.h"

namespace wordlark::xkb {

bool LatinLayouts::isLatin(std::string_view layout, std::string_view variant)
{
    auto key = std::make_pair(std::string(layout), std::string(variant));
    if (const auto known = m_answers.find(key); known != m_answers.end())
        return known->second;
    // An empty layout would get xkbcommon's default ("us"): it names nothing.
    const auto keymap = key.first.empty() ? nullptr : LayoutKeymap::compile(key.first, key.second);
    // A list such as "us,ru" compiles to two layouts and is therefore not Latin.
    const bool latin = keymap && xkb_keymap_num_layouts(keymap->keymap()) == 1 &&
                       layoutTypesLatinLetters(keymap->keymap(), 0);
    m_answers.emplace(std::move(key), latin);
    return latin;
}

} // namespace wordlark::xkb
