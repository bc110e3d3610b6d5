#pragma once

#include "hot_key_port.h"

#include <QDBusConnection>

namespace wordlark::wayland {

// The hot key as a shortcut of the desktop portal's GlobalShortcuts
// interface (KDE Plasma and others). The desktop owns the key: a missing or
// silent portal is a refusal, and `wordlark --open` still works.
class GlobalShortcutsHotKey final : public HotKeyPort {
public:
    explicit GlobalShortcutsHotKey(QDBusConnection bus);

    Subscription registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                std::function<void()> onPressed, OutcomeHandler onOutcome) override;

private:
    QDBusConnection m_bus;
};

} // namespace wordlark::wayland
