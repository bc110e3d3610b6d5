#pragma once

#include "layout_keymap.h"
#include "virtual_keyboard.h"
#include "wayland_display.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <xkbcommon/xkbcommon.h>

namespace wordlark::test {

// A keyboard of the compositor's seat for as long as the object lives: a
// zwp_virtual_keyboard_v1 on a Wayland connection of its own ($WAYLAND_DISPLAY)
// with a keymap built by xkbcommon from layout names ("us", "us,ru"). Keys are
// those of the first layout, about 5 ms apart (sway drops faster ones); each
// call returns once the compositor has handled its events.
class VirtualTestKeyboard {
public:
    // Sway takes the layout from each modifiers message the keyboard sends;
    // with several layouts, the keyboard asks this what sway has active now,
    // so that a modifier does not undo a layout switch made through IPC.
    using ActiveLayoutReader = std::function<std::uint32_t()>;

    explicit VirtualTestKeyboard(const std::string& layouts = "us",
                                 ActiveLayoutReader activeLayout = {});
    ~VirtualTestKeyboard();
    VirtualTestKeyboard(const VirtualTestKeyboard&) = delete;
    VirtualTestKeyboard& operator=(const VirtualTestKeyboard&) = delete;

    // Presses and releases a combination of modifiers (Super, Alt, Ctrl,
    // Shift) and one key named as xkbcommon names keysyms: "Super+Alt+p",
    // "Return", "Escape", "Tab", "Ctrl+v".
    void press(std::string_view combination);
    // Types plain ASCII text (a line feed is Return).
    void type(std::string_view text);

private:
    void sendKey(std::uint32_t keycode, bool down);
    void sendModifiersIfChanged(std::uint32_t layout);
    void pause();

    struct StateReleaser {
        void operator()(xkb_state* state) const;
    };

    // Declared in the order of creation, so that they go in reverse.
    std::unique_ptr<wayland::WaylandDisplay> m_display;
    std::unique_ptr<xkb::LayoutKeymap> m_keymap;
    std::unique_ptr<xkb_state, StateReleaser> m_state;
    std::unique_ptr<wayland::VirtualKeyboard> m_keyboard;
    ActiveLayoutReader m_activeLayout;
    std::uint32_t m_sentModifiers = 0;
};

} // namespace wordlark::test
