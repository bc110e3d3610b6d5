/*
 * Words the refusals and fits desktops that answer at once to the callback form of HotKeyPort, by
 * passing on what registerNow returns.
 */
#include "hot_key_port.h"

namespace wordlark {

std::string_view describe(HotKeyRefusal refusal)
{
    switch (refusal) {
    case HotKeyRefusal::heldByAnotherProgram:
        return "held by another program";
    case HotKeyRefusal::noModifierKey:
        return "no modifier key for Super or Alt";
    case HotKeyRefusal::keyNotInKeymap:
        return "key not in the keymap";
    case HotKeyRefusal::setInCompositor:
        return "global keys are set in the compositor";
    case HotKeyRefusal::noShortcutService:
        return "no global shortcuts service";
    case HotKeyRefusal::refusedByDesktop:
        return "refused by the desktop";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn of a missing case.
    return "refused";
}

Subscription SynchronousHotKey::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                               std::function<void()> onPressed,
                                               OutcomeHandler onOutcome)
{
    Result result = registerNow(keyCode, modifiers, std::move(onPressed));
    if (auto* refusal = std::get_if<HotKeyRefusal>(&result)) {
        onOutcome(Outcome::refused(*refusal));
        return {};
    }
    // The handler runs before the caller holds the subscription, so it must not rely on having it.
    onOutcome(Outcome::granted());
    return std::move(std::get<Subscription>(result));
}

} // namespace wordlark
