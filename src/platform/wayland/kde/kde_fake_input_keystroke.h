#pragma once

#include "fake_input_keyboard.h"
#include "kde_keyboard_layouts.h"
#include "keystroke_port.h"
#include "layout_keymap.h"
#include "subscription.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wordlark::wayland {

class WaylandDisplay;

// Types the paste chord through KWin's fake input, which KWin grants only to
// a program an installed launcher entry names. KWin types the keys with its
// own keymap and active layout, so the key for v is looked up in a keymap
// compiled here from KWin's layouts as KdeKeyboardLayouts keeps them, as X11
// looks it up in the server's. The keys wait for KWin to have handled the
// layout switches sent before them.
class KdeFakeInputKeystroke final : public KeystrokePort {
public:
    KdeFakeInputKeystroke(WaylandDisplay& display, KdeKeyboardLayouts& layouts);
    ~KdeFakeInputKeystroke() override;

    // Whether KWin gave Wordlark fake input to type with.
    bool canType() const { return m_keyboard != nullptr; }

    // Shift+Insert when none of KWin's layouts could type Ctrl+V.
    PasteChord typeableChord(PasteChord wanted) override;
    void sendPaste(PasteChord chord) override;

private:
    // The evdev code of the key for v in KWin's keyboard as it is now; the V
    // position when KWin does not say what its layouts are.
    std::optional<std::uint32_t> keyForV();
    const xkb::LayoutKeymap* keymapFor(const std::string& layouts, const std::string& variants);
    void sendChord(PasteChord chord);

    WaylandDisplay& m_display;
    KdeKeyboardLayouts& m_layouts;
    std::unique_ptr<FakeInputKeyboard> m_keyboard;
    // A chord waiting for a layout switch; a newer one replaces it.
    Subscription m_waitingChord;
    // The keymap of the layouts last seen, compiled once for them.
    std::string m_keymapLayouts;
    std::unique_ptr<xkb::LayoutKeymap> m_keymap;
};

} // namespace wordlark::wayland
