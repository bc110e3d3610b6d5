#pragma once

#include "keystroke_port.h"

namespace wordlark::x11 {

class X11Display;

// The paste keystroke, injected with XTEST as if typed: Ctrl + the key at the
// V position (XKB key name AB04), whatever the layout. A keymap whose groups
// have no Latin letter there (a Cyrillic-only layout, say) would turn Ctrl+V
// into Ctrl + another letter, so Shift+Insert is sent instead.
class X11Keystroke final : public KeystrokePort {
public:
    explicit X11Keystroke(X11Display& display);

    void sendPaste() override;

private:
    X11Display& m_display;
};

} // namespace wordlark::x11
