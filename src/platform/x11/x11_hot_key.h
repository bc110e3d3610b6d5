#pragma once

#include "hot_key_port.h"

#include <memory>

namespace wordlark::x11 {

class X11Display;

// System-wide hot keys as passive key grabs on the root window of Qt's own
// xcb connection. Presses arrive through the display's event filter, inside
// Qt's event dispatch. The grabs follow keymap changes (setxkbmap, xmodmap).
// A registration that outlives this object does nothing when it ends.
class X11HotKey final : public SynchronousHotKey {
public:
    explicit X11HotKey(X11Display& display);
    ~X11HotKey() override;

    Result registerNow(std::uint32_t keyCode, std::uint32_t modifiers,
                       std::function<void()> onPressed) override;

private:
    class Grabs;
    std::shared_ptr<Grabs> m_grabs;
};

} // namespace wordlark::x11
