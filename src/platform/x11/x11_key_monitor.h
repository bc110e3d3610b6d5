#pragma once

#include "handler_chain.h"
#include "key_monitor_port.h"

#include <optional>
#include <xcb/xcb.h>

namespace wordlark::x11 {

class X11Display;

// Local key-down monitors over Qt's xcb connection: the display's event
// filter shows each key press for Wordlark's windows to the monitors before Qt
// turns it into a QKeyEvent. Presses of modifier keys alone are not key-downs
// (they only change the modifier state), and neither are hot-key presses.
class X11KeyMonitor final : public KeyMonitorPort {
public:
    explicit X11KeyMonitor(X11Display& display);

    Subscription addLocalMonitor(Handler handler) override;

private:
    bool handleEvent(const xcb_generic_event_t& event);
    // The press as the recorder sees it; none for a modifier key of its own.
    std::optional<KeyDownEvent> describe(const xcb_key_press_event_t& press);

    X11Display& m_display;
    // A monitor takes a press by dropping it (its handler returns false).
    HandlerChain<const KeyDownEvent&> m_monitors;
    Subscription m_events;
};

} // namespace wordlark::x11
