/*
 * Decides whether a layout is Latin by compiling it into an xkbcommon keymap and letting
 * typesLatinLetters look up what its keys give. isLatin returns a remembered answer when it has
 * one; otherwise compileAndCheck builds the keymap from the context that the object keeps for its
 * whole life. Refusals are remembered as well, so a name that failed to compile is not tried again
 * by the same object.
 */
#include "latin_layouts.h"

#include "latin_letters.h"

#include <xkbcommon/xkbcommon.h>

namespace wordlark::input_method {

namespace {

struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

} // namespace

void LatinLayouts::ContextDeleter::operator()(xkb_context* context) const
{
    xkb_context_unref(context);
}

LatinLayouts::LatinLayouts() : m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

LatinLayouts::~LatinLayouts() = default;

bool LatinLayouts::isLatin(std::string_view layout, std::string_view variant)
{
    auto key = std::make_pair(std::string(layout), std::string(variant));
    if (const auto known = m_answers.find(key); known != m_answers.end())
        return known->second;
    const bool latin = compileAndCheck(key.first, key.second);
    m_answers.emplace(std::move(key), latin);
    return latin;
}

bool LatinLayouts::compileAndCheck(const std::string& layout, const std::string& variant)
{
    // An empty layout would get xkbcommon's default ("us"): it names nothing.
    if (!m_context || layout.empty())
        return false;
    const xkb_rule_names names{.rules = nullptr,
                               .model = nullptr,
                               .layout = layout.c_str(),
                               .variant = variant.c_str(),
                               .options = ""};
    const std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
        xkb_keymap_new_from_names(m_context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    // A list such as "us,ru" compiles into two layouts and is refused, because the lookup below
    // reads only the first.
    if (!keymap || xkb_keymap_num_layouts(keymap.get()) != 1)
        return false;
    return typesLatinLetters([&](std::string_view name) -> std::uint32_t {
        // The name is copied into a string because xkbcommon needs a terminating zero, which a
        // string_view does not promise.
        const xkb_keycode_t key = xkb_keymap_key_by_name(keymap.get(), std::string(name).c_str());
        if (key == XKB_KEYCODE_INVALID)
            return 0;
        const xkb_keysym_t* keysyms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), key, 0, 0, &keysyms);
        // Only the first keysym of the unshifted level counts; 0 is xkbcommon's "no symbol".
        return count > 0 ? keysyms[0] : 0;
    });
}

} // namespace wordlark::input_method
