#pragma once

#include "hot_key_port.h"

#include <memory>

namespace wordlark::x11 {

// System-wide hot keys as passive key grabs on the root window of Qt's own
// xcb connection. Presses arrive through a native event filter, inside Qt's
// event dispatch. The grabs follow keymap changes (setxkbmap, xmodmap).
// Create and destroy it on the GUI thread while the QGuiApplication exists.
class X11HotKey final : public HotKeyPort {
public:
    X11HotKey();
    ~X11HotKey() override;

    HandlerRef installHandler(std::function<void()> handler) override;
    void removeHandler(HandlerRef handler) override;
    std::optional<HotKeyRef> registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                            std::uint32_t signature, std::uint32_t id) override;
    void unregisterHotKey(HotKeyRef hotKey) override;

private:
    class Grabs;
    std::unique_ptr<Grabs> m_grabs;
};

} // namespace wordlark::x11
