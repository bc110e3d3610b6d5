/*
 * Ties a hot key to a portal session: the key becomes trigger text, and the returned subscription
 * keeps the session alive.
 */
#include "global_shortcuts_hot_key.h"

#include "portal_shortcut_session.h"
#include "portal_trigger.h"

#include <memory>

namespace wordlark::wayland {

GlobalShortcutsHotKey::GlobalShortcutsHotKey(QDBusConnection bus) : m_bus(std::move(bus)) {}

Subscription GlobalShortcutsHotKey::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                   std::function<void()> onPressed,
                                                   OutcomeHandler onOutcome)
{
    const auto trigger = portalTrigger(keyCode, modifiers);
    if (!trigger) {
        // This refusal is told before the method returns, while the session tells its outcomes on
        // a later turn.
        onOutcome(Outcome::refused(HotKeyRefusal::keyNotInKeymap));
        return {};
    }
    // Shared: a subscription's cancel function is copyable.
    auto session = std::make_shared<PortalShortcutSession>(
        m_bus, QString::fromStdString(*trigger), std::move(onPressed), std::move(onOutcome));
    // Dropping the last pointer destroys the session, whose destructor closes it at the portal.
    return Subscription([session]() mutable { session.reset(); });
}

} // namespace wordlark::wayland
