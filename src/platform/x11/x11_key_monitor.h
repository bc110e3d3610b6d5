#pragma once

#include "key_monitor_port.h"

#include <memory>

namespace wordlark::x11 {

// Local key-down monitors over Qt's xcb connection: a native event filter sees
// each key press for Wordlark's windows before Qt turns it into a QKeyEvent.
// Presses of modifier keys alone are not key-downs (they only change the
// modifier state), and neither are hot-key presses. Create and destroy it on
// the GUI thread while the QGuiApplication exists.
class X11KeyMonitor final : public KeyMonitorPort {
public:
    X11KeyMonitor();
    ~X11KeyMonitor() override;

    std::optional<Token> addLocalMonitor(Handler handler) override;
    void removeMonitor(Token token) override;

private:
    class Filter;
    std::unique_ptr<Filter> m_filter;
};

} // namespace wordlark::x11
