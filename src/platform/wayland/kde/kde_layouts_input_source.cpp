/*
 * Translates between the layout list and active index held by KdeKeyboardLayouts and the source
 * ids callers use. Ids are built in one function and never parsed: a lookup builds the id of one
 * layout after another and compares the text. The list is read anew on each call and no copy is
 * kept, so an id is judged by the layouts of that moment.
 */
#include "kde_layouts_input_source.h"

namespace wordlark::wayland {

KdeLayoutsInputSource::KdeLayoutsInputSource(KdeKeyboardLayouts& layouts) : m_layouts(layouts) {}

std::optional<InputSourcePort::SourceId> KdeLayoutsInputSource::currentSource()
{
    const auto& all = m_layouts.layouts();
    if (!all)
        return std::nullopt;
    const auto active = m_layouts.activeLayout();
    // The index is read apart from the list, so one past its end, such as 2 with two layouts,
    // means no current source.
    if (!active || *active >= all->size())
        return std::nullopt;
    return idOf(*active, (*all)[*active]);
}

std::vector<InputSourcePort::SourceId> KdeLayoutsInputSource::enabledSources()
{
    std::vector<SourceId> sources;
    if (const auto& all = m_layouts.layouts()) {
        for (std::uint32_t index = 0; index < all->size(); ++index)
            sources.push_back(idOf(index, (*all)[index]));
    }
    return sources;
}

bool KdeLayoutsInputSource::isAsciiCapable(const SourceId& source)
{
    const auto& all = m_layouts.layouts();
    if (!all)
        return false;
    const auto index = indexOf(source, *all);
    return index && m_latinLayouts.isLatin((*all)[*index].name, (*all)[*index].variant);
}

bool KdeLayoutsInputSource::isSelectCapable(const SourceId& source)
{
    const auto& all = m_layouts.layouts();
    return all && indexOf(source, *all).has_value();
}

void KdeLayoutsInputSource::select(const SourceId& source)
{
    const auto& all = m_layouts.layouts();
    if (!all)
        return;
    const auto index = indexOf(source, *all);
    if (!index)
        return;
    // A refused switch leaves the keyboard as it was.
    m_layouts.setActiveLayout(*index);
}

InputSourcePort::SourceId KdeLayoutsInputSource::idOf(std::uint32_t index, const Layout& layout)
{
    // The position keeps equal entries apart: us at 0 and again at 1 give "0:us" and "1:us".
    SourceId id = std::to_string(index) + ":" + layout.name;
    if (!layout.variant.empty())
        id += "(" + layout.variant + ")";
    return id;
}

std::optional<std::uint32_t> KdeLayoutsInputSource::indexOf(const SourceId& source,
                                                            const std::vector<Layout>& layouts)
{
    for (std::uint32_t index = 0; index < layouts.size(); ++index) {
        // With ru moved from 1 to 0, the loop builds "0:ru", and a saved "1:ru" no longer matches.
        if (idOf(index, layouts[index]) == source)
            return index;
    }
    return std::nullopt;
}

} // namespace wordlark::wayland
