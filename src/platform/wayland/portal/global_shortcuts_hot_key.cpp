#include "global_shortcuts_hot_key.h"

#include "portal_shortcut_session.h"
#include "portal_trigger.h"

#include <memory>

namespace wordlark::wayland {

GlobalShortcutsHotKey::GlobalShortcutsHotKey(QDBusConnection bus) : m_bus(std::move(bus)) {}

HotKeyPort::Result GlobalShortcutsHotKey::registerHotKey(std::uint32_t keyCode,
                                                         std::uint32_t modifiers,
                                                         std::function<void()> onPressed)
{
    const auto trigger = portalTrigger(keyCode, modifiers);
    if (!trigger)
        return HotKeyRefusal::keyNotInKeymap;
    auto opening =
        PortalShortcutSession::open(m_bus, QString::fromStdString(*trigger), std::move(onPressed));
    if (auto* refusal = std::get_if<HotKeyRefusal>(&opening))
        return *refusal;
    // Shared: a subscription's cancel function is copyable.
    std::shared_ptr<PortalShortcutSession> session =
        std::move(std::get<std::unique_ptr<PortalShortcutSession>>(opening));
    return Subscription([session]() mutable { session.reset(); });
}

} // namespace wordlark::wayland
