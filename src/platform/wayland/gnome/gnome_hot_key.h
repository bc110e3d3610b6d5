#pragma once

#include "gnome_desktop_shortcut.h"
#include "hot_key_port.h"

namespace wordlark::gnome {

// GNOME 43 has no global shortcuts service for programs: the key is a custom
// shortcut of GNOME's that runs `wordlark --open`. A registration is granted
// while that shortcut is bound, and moves it to the combination; otherwise
// it is refused, and the binding says how to make the shortcut.
class GnomeHotKey final : public HotKeyPort {
public:
    // Granted once GNOME lists the shortcut and it sits on the combination;
    // answered on a later turn of the event loop.
    Subscription registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                std::function<void()> onPressed, OutcomeHandler onOutcome) override;
    // None for a key position without a name.
    std::optional<std::string> compositorBinding(std::uint32_t keyCode,
                                                 std::uint32_t modifiers) override;
    DesktopShortcutPort* desktopShortcut() override { return &m_shortcut; }

private:
    GnomeDesktopShortcut m_shortcut;
};

} // namespace wordlark::gnome
