/*
 * Tries the preferred port first and turns to the fallback when the outcome's refusal is
 * noShortcutService. m_answering follows that choice, and the later queries go through it, so
 * their answers can change once an outcome arrives.
 */
#include "fallback_hot_key.h"

#include <memory>

namespace wordlark::wayland {

FallbackHotKey::FallbackHotKey(HotKeyPort& preferred, HotKeyPort& fallback)
    : m_preferred(preferred), m_fallback(fallback), m_answering(&preferred)
{
}

Subscription FallbackHotKey::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                            std::function<void()> onPressed,
                                            OutcomeHandler onOutcome)
{
    struct Registration {
        Subscription preferred;
        Subscription fallback;
    };
    // The returned subscription holds this strongly and the outcome handler only weakly, so the
    // handler does not keep the registration alive from inside its own preferred subscription.
    const auto registration = std::make_shared<Registration>();
    // Set before registering: an outcome delivered during the call can still switch it to the
    // fallback without being overwritten afterwards.
    m_answering = &m_preferred;
    registration->preferred = m_preferred.registerHotKey(
        keyCode, modifiers, onPressed,
        [this, weakRegistration = std::weak_ptr<Registration>(registration), keyCode, modifiers,
         onPressed, onOutcome](const Outcome& outcome) {
            const auto registration = weakRegistration.lock();
            if (!registration)
                return;
            // Success and every other refusal go to the caller unchanged.
            if (outcome.refusal != HotKeyRefusal::noShortcutService) {
                m_answering = &m_preferred;
                onOutcome(outcome);
                return;
            }
            m_answering = &m_fallback;
            registration->fallback =
                m_fallback.registerHotKey(keyCode, modifiers, onPressed, onOutcome);
        });
    return Subscription([registration] {
        registration->fallback.reset();
        registration->preferred.reset();
    });
}

std::optional<std::string> FallbackHotKey::compositorBinding(std::uint32_t keyCode,
                                                             std::uint32_t modifiers)
{
    return m_answering->compositorBinding(keyCode, modifiers);
}

DesktopShortcutPort* FallbackHotKey::desktopShortcut()
{
    return m_answering->desktopShortcut();
}

} // namespace wordlark::wayland
