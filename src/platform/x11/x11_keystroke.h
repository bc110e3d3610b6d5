#pragma once

#include "keystroke_port.h"

namespace wordlark::x11 {

class X11Display;

// The paste chord, injected with XTEST as if typed. Ctrl+V is Ctrl and the
// key that types a Latin v (in the locked group when that has one, else in
// the first group that does): under Dvorak or Colemak that is another key
// than the one at the V position. Only a keymap with no v at all falls back
// to the V position (AB04), and when no group has a Latin letter there either
// (a Cyrillic-only layout, say), to Shift+Insert.
class X11Keystroke final : public KeystrokePort {
public:
    explicit X11Keystroke(X11Display& display);

    PasteChord typeableChord(PasteChord wanted) override;
    void sendPaste(PasteChord chord) override;

private:
    X11Display& m_display;
};

} // namespace wordlark::x11
