#pragma once

#include "hot_key_port.h"

namespace wordlark::wayland {

// A desktop that may or may not run a global shortcuts service: each
// registration goes to the preferred port, and to the fallback when the
// preferred one finds no service at all (a service that declined the key has
// spoken for the desktop). What the port that answered says (its binding,
// its desktop shortcut) is what this one says.
class FallbackHotKey final : public HotKeyPort {
public:
    // Both outlive this object.
    FallbackHotKey(HotKeyPort& preferred, HotKeyPort& fallback);

    Subscription registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                std::function<void()> onPressed, OutcomeHandler onOutcome) override;
    std::optional<std::string> compositorBinding(std::uint32_t keyCode,
                                                 std::uint32_t modifiers) override;
    DesktopShortcutPort* desktopShortcut() override;

private:
    HotKeyPort& m_preferred;
    HotKeyPort& m_fallback;
    HotKeyPort* m_answering;
};

} // namespace wordlark::wayland
