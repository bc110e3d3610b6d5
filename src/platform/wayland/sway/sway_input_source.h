#pragma once

#include "input_source_port.h"
#include "latin_layouts.h"
#include "layout_registry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wordlark::wayland {

class SwayIpc;

// Input sources under sway: the layouts of the keyboard, read and switched
// through sway's IPC socket without waiting. Sway keeps layouts per keyboard;
// the keyboard with the most layouts (the first of equals) speaks for the
// seat, since virtual keyboards, Wordlark's own among them, carry a single
// layout of their own. A source id names a layout by position and
// description ("1:Russian"), so that an id saved before the layouts changed
// selects nothing when its layout is gone or moved.
class SwayInputSource final : public InputSourcePort {
public:
    // Without a socket path there are no sources and select() does nothing.
    explicit SwayInputSource(std::optional<std::string> socketPath);
    ~SwayInputSource() override;

    // Sway's answer comes from the event loop; it follows every switch
    // selected before, as sway answers one connection's requests in turn.
    // Nothing current and no sources where sway does not answer in time.
    [[nodiscard]] Subscription readSources(SourcesHandler done) override;
    // Switches to the layout the id names on the keyboard as the last read
    // found it (asked first where nothing was read yet).
    void select(const SourceId& source) override;

private:
    struct Keyboard {
        std::vector<std::string> layouts;
        std::uint32_t activeLayout = 0;
    };

    // The keyboard that speaks for the seat in a reply to "get inputs".
    static std::optional<Keyboard> mainKeyboardIn(const std::string& inputs);
    // The layout an id names on the keyboard.
    static std::optional<std::uint32_t> layoutOf(const SourceId& source, const Keyboard& keyboard);
    static SourceId idOf(const Keyboard& keyboard, std::uint32_t layout);
    Sources sourcesOf(const std::optional<Keyboard>& keyboard);
    void switchTo(const SourceId& source);
    // Whether level one of the layout's letter keys types all of a...z.
    bool describesLatinLayout(const std::string& description);

    std::unique_ptr<SwayIpc> m_ipc; // none without a socket path
    // The main keyboard as the last answer described it.
    std::optional<Keyboard> m_keyboard;
    std::unique_ptr<LayoutRegistry> m_registry; // read on first need
    xkb::LatinLayouts m_latinLayouts;
};

} // namespace wordlark::wayland
