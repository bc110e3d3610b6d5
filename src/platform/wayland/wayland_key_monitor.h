#pragma once

#include "handler_chain.h"
#include "key_monitor_port.h"
#include "layout_keymap.h"

#include <QObject>
#include <memory>
#include <optional>

class QKeyEvent;

namespace wordlark::wayland {

// Local key-down monitors from Qt's own key events: on Wayland they reach
// only Wordlark's windows anyway. Each press is seen once, as it arrives at
// the window, before any widget has it. The key's position comes from its
// native scan code, an XKB key code; its names from a US keymap, since the
// position is what a shortcut stores.
class WaylandKeyMonitor final : public QObject, public KeyMonitorPort {
public:
    WaylandKeyMonitor();
    ~WaylandKeyMonitor() override;

    Subscription addLocalMonitor(Handler handler) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<KeyDownEvent> describe(const QKeyEvent& press) const;

    std::unique_ptr<xkb::LayoutKeymap> m_keymap;
    // A monitor takes a press by dropping it (its handler returns false).
    HandlerChain<const KeyDownEvent&> m_monitors;
};

} // namespace wordlark::wayland
