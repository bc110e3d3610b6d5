/*
 * Holds an xkbcommon context and the keymap compiled in it, and answers questions about that
 * keymap's keys. Both factories hand out an object only once context and keymap exist, which is
 * why the queries use the keymap without a null check. Callers go from a key name to a key code,
 * and from there to the name or text of its first-group, level-one keysym.
 */
#include "layout_keymap.h"

#include <array>
#include <cstdlib>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace wordlark::xkb {

std::unique_ptr<LayoutKeymap> LayoutKeymap::compile(const std::string& layouts,
                                                    const std::string& variants)
{
    auto keymap = std::make_unique<LayoutKeymap>();
    // The user's XKB_DEFAULT_* variables are not asked: the layouts are the
    // caller's choice.
    keymap->m_context.reset(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!keymap->m_context)
        return nullptr;
    // Null rules, model and options mean xkbcommon's built-in defaults, as the context ignores the
    // environment.
    const xkb_rule_names names = {.rules = nullptr,
                                  .model = nullptr,
                                  .layout = layouts.c_str(),
                                  .variant = variants.c_str(),
                                  .options = nullptr};
    keymap->m_keymap.reset(
        xkb_keymap_new_from_names(keymap->m_context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap->m_keymap)
        return nullptr;
    return keymap;
}

std::unique_ptr<LayoutKeymap> LayoutKeymap::fromText(const std::string& text)
{
    auto keymap = std::make_unique<LayoutKeymap>();
    keymap->m_context.reset(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!keymap->m_context)
        return nullptr;
    keymap->m_keymap.reset(xkb_keymap_new_from_string(keymap->m_context.get(), text.c_str(),
                                                      XKB_KEYMAP_FORMAT_TEXT_V1,
                                                      XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap->m_keymap)
        return nullptr;
    return keymap;
}

std::string LayoutKeymap::text() const
{
    // xkbcommon hands over a malloc'ed string, so it is released with free, not delete.
    const std::unique_ptr<char, decltype(&std::free)> text(
        xkb_keymap_get_as_string(m_keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1), &std::free);
    return text ? std::string(text.get()) : std::string();
}

std::optional<xkb_keycode_t> LayoutKeymap::keycode(std::string_view keyName) const
{
    // The C call needs a terminating NUL, which a string_view does not promise.
    const std::string name(keyName);
    const xkb_keycode_t keycode = xkb_keymap_key_by_name(m_keymap.get(), name.c_str());
    if (keycode == XKB_KEYCODE_INVALID)
        return std::nullopt;
    return keycode;
}

xkb_keysym_t LayoutKeymap::levelOneKeysym(xkb_keycode_t keycode) const
{
    const xkb_keysym_t* keysyms = nullptr;
    // The keysym array belongs to the keymap and must not be freed. Of several keysyms on the
    // level, the first one counts.
    if (xkb_keymap_key_get_syms_by_level(m_keymap.get(), keycode, 0, 0, &keysyms) < 1)
        return XKB_KEY_NoSymbol;
    return keysyms[0];
}

std::string LayoutKeymap::levelOneKeysymName(xkb_keycode_t keycode) const
{
    const xkb_keysym_t keysym = levelOneKeysym(keycode);
    std::array<char, 64> name{};
    if (keysym == XKB_KEY_NoSymbol || xkb_keysym_get_name(keysym, name.data(), name.size()) < 0)
        return {};
    return name.data();
}

std::optional<std::string> LayoutKeymap::levelOneText(xkb_keycode_t keycode) const
{
    std::array<char, 8> text{};
    // For "p" the size is 2, for é it is 3. Return also gives 2, but its byte 0x0d is below 0x20
    // and is rejected, as is Delete (0x7f). A keysym without text gives 0.
    const int size = xkb_keysym_to_utf8(levelOneKeysym(keycode), text.data(), text.size());
    // The size counts the terminating NUL; control characters are one byte.
    if (size <= 1 || (size == 2 && static_cast<unsigned char>(text[0]) < 0x20) || text[0] == 0x7f)
        return std::nullopt;
    return std::string(text.data());
}

std::uint32_t LayoutKeymap::modifierMask(const char* name) const
{
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(m_keymap.get(), name);
    // A modifier at index 2 gives the mask 4.
    return index == XKB_MOD_INVALID ? 0 : 1u << index;
}

} // namespace wordlark::xkb
