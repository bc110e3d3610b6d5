#pragma once

#include "latin_layouts.h"
#include "layout_registry.h"
#include "synchronous_input_source.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wordlark::wayland {

// Input sources under sway: the layouts of the keyboard, read and switched
// through sway's IPC socket. Sway keeps layouts per keyboard; the keyboard
// with the most layouts (the first of equals) speaks for the seat, since
// virtual keyboards, Wordlark's own among them, carry a single layout of
// their own. A source id names a layout by position and description
// ("1:Russian"), so that an id saved before the layouts changed selects
// nothing when its layout is gone or moved.
class SwayInputSource final : public SynchronousInputSource {
public:
    // Without a socket path every source list is empty and select() does nothing.
    explicit SwayInputSource(std::optional<std::string> socketPath);
    ~SwayInputSource() override;

    std::optional<SourceId> currentSource() override;
    std::vector<SourceId> enabledSources() override;
    // Whether level one of the layout's letter keys types all of a...z.
    bool isAsciiCapable(const SourceId& source) override;
    bool isSelectCapable(const SourceId& source) override;
    void select(const SourceId& source) override;

private:
    struct Keyboard {
        std::vector<std::string> layouts;
        std::uint32_t activeLayout = 0;
    };

    std::vector<Keyboard> keyboards();
    static const Keyboard* mainKeyboard(const std::vector<Keyboard>& keyboards);
    // The layout an id names on the keyboard as it is now.
    static std::optional<std::uint32_t> layoutOf(const SourceId& source, const Keyboard& keyboard);
    bool describesLatinLayout(const std::string& description);

    std::optional<std::string> m_socketPath;
    std::unique_ptr<LayoutRegistry> m_registry; // read on first need
    xkb::LatinLayouts m_latinLayouts;
};

} // namespace wordlark::wayland
