#pragma once

#include "accessibility_port.h"

#include <xcb/xcb.h>

namespace wordlark::x11 {

// On X11 a client may inject keystrokes exactly when the server offers the
// XTEST extension; there is no permission dialog, so the prompt shows nothing.
class X11Accessibility final : public AccessibilityPort {
public:
    // The connection is not owned; Qt's in the program, any in a test.
    explicit X11Accessibility(xcb_connection_t* connection);

    bool isTrusted(bool prompt) override;

private:
    xcb_connection_t* m_connection;
};

} // namespace wordlark::x11
