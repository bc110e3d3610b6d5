#pragma once

#include "keystroke_port.h"
#include "x11_keymap.h"

#include <xcb/xcb.h>

namespace wordlark::x11 {

// The paste keystroke, injected with XTEST as if typed: Ctrl + the key at the
// V position (XKB key name AB04), whatever the layout. A keymap whose groups
// have no Latin letter there (a Cyrillic-only layout, say) would turn Ctrl+V
// into Ctrl + another letter, so Shift+Insert is sent instead.
class X11Keystroke final : public KeystrokePort {
public:
    explicit X11Keystroke(xcb_connection_t* connection);

    void sendPaste() override;

private:
    xcb_connection_t* m_connection;
    X11Keymap m_keymap;
};

} // namespace wordlark::x11
