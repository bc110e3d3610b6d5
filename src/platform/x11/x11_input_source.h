#pragma once

#include "synchronous_input_source.h"

#include <cstdint>

namespace wordlark::x11 {

class X11Display;

// Input sources are the groups (layouts) of the XKB keymap, in keymap order;
// the current one is the locked group. A source id names a group by position
// and layout name ("1:English (US)"), so that an id saved before a keymap
// change selects nothing when its group is gone or now holds another layout.
class X11InputSource final : public SynchronousInputSource {
public:
    explicit X11InputSource(X11Display& display);

    std::optional<SourceId> currentSource() override;
    std::vector<SourceId> enabledSources() override;
    // Whether level one of the group's letter keys types all of a...z.
    bool isAsciiCapable(const SourceId& source) override;
    bool isSelectCapable(const SourceId& source) override;
    void select(const SourceId& source) override;

private:
    // The group an id names in the keymap as it is now.
    std::optional<std::uint32_t> groupOf(const SourceId& source);
    SourceId idOf(std::uint32_t group);

    X11Display& m_display;
};

} // namespace wordlark::x11
