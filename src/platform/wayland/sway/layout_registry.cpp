/*
 * Reads the layout list once into a map from description to names, which find then searches
 * without libxkbregistry.
 */
#include "layout_registry.h"

#include <memory>
#include <xkbcommon/xkbregistry.h>

namespace wordlark::wayland {

namespace {

struct RegistryDeleter {
    // The layouts belong to the context, so their texts are copied into the map before it is
    // released.
    void operator()(rxkb_context* context) const { rxkb_context_unref(context); }
};

std::string textOf(const char* text)
{
    // A base layout has a null variant, from which a std::string must not be built.
    return text == nullptr ? std::string() : std::string(text);
}

} // namespace

LayoutRegistry::LayoutRegistry()
{
    const std::unique_ptr<rxkb_context, RegistryDeleter> context(
        rxkb_context_new(RXKB_CONTEXT_LOAD_EXOTIC_RULES));
    // On failure the map stays empty and find returns none for every description.
    if (!context || !rxkb_context_parse_default_ruleset(context.get()))
        return;
    for (rxkb_layout* layout = rxkb_layout_first(context.get()); layout != nullptr;
         layout = rxkb_layout_next(layout)) {
        // The first of equal descriptions wins: layouts come before their variants.
        m_byDescription.try_emplace(
            textOf(rxkb_layout_get_description(layout)),
            Names{textOf(rxkb_layout_get_name(layout)), textOf(rxkb_layout_get_variant(layout))});
    }
}

std::optional<LayoutRegistry::Names> LayoutRegistry::find(std::string_view description) const
{
    const auto found = m_byDescription.find(std::string(description));
    if (found == m_byDescription.end())
        return std::nullopt;
    return found->second;
}

} // namespace wordlark::wayland
