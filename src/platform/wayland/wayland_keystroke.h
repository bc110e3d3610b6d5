#pragma once

#include "keystroke_port.h"
#include "layout_keymap.h"
#include "virtual_keyboard.h"

#include <cstdint>
#include <memory>

namespace wordlark::wayland {

class WaylandDisplay;

// Types the paste chord on a virtual keyboard of Wordlark's own
// (zwp_virtual_keyboard_v1), whose keymap, compiled here, holds just the keys
// of the chords: the compositor delivers its keys, with that keymap, to
// whatever holds the keyboard focus, so the chord is the same under every
// user layout.
class WaylandKeystroke final : public KeystrokePort {
public:
    explicit WaylandKeystroke(WaylandDisplay& display);
    ~WaylandKeystroke() override;

    // Whether the compositor gave Wordlark a keyboard to type with.
    bool canType() const { return m_keyboard != nullptr; }

    // The keymap types every chord.
    PasteChord typeableChord(PasteChord wanted) override { return wanted; }
    void sendPaste(PasteChord chord) override;

private:
    void sendKey(std::uint32_t evdevCode, bool pressed);
    void sendModifiers(std::uint32_t depressed);

    WaylandDisplay& m_display;
    std::unique_ptr<xkb::LayoutKeymap> m_keymap;
    std::unique_ptr<VirtualKeyboard> m_keyboard;
};

} // namespace wordlark::wayland
