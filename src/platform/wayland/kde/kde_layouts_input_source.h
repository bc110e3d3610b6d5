#pragma once

#include "kde_keyboard_layouts.h"
#include "latin_layouts.h"
#include "synchronous_input_source.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wordlark::wayland {

// Input sources under KWin: its keyboard layouts as KdeKeyboardLayouts keeps
// them, answered at once from what KWin last told, switched without waiting.
// A source id names a layout by position and XKB name ("1:ru",
// "2:fr(azerty)"), so that an id saved before the layouts changed selects
// nothing when its layout is gone or moved. Before KWin has told its layouts
// (or when it does not answer) there are none, and nothing is switched.
class KdeLayoutsInputSource final : public SynchronousInputSource {
public:
    explicit KdeLayoutsInputSource(KdeKeyboardLayouts& layouts);

    std::optional<SourceId> currentSource() override;
    std::vector<SourceId> enabledSources() override;
    // Whether level one of the layout's letter keys types all of a...z.
    bool isAsciiCapable(const SourceId& source) override;
    bool isSelectCapable(const SourceId& source) override;
    void select(const SourceId& source) override;

private:
    using Layout = KdeKeyboardLayouts::Layout;

    static SourceId idOf(std::uint32_t index, const Layout& layout);
    // The layout an id names among the layouts as they are now.
    static std::optional<std::uint32_t> indexOf(const SourceId& source,
                                                const std::vector<Layout>& layouts);

    KdeKeyboardLayouts& m_layouts;
    xkb::LatinLayouts m_latinLayouts;
};

} // namespace wordlark::wayland
