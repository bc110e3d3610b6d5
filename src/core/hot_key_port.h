#pragma once

#include "desktop_shortcut_port.h"
#include "port.h"
#include "subscription.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace wordlark {

// Why the desktop would not take a hot key.
enum class HotKeyRefusal {
    // Another program has grabbed the combination.
    heldByAnotherProgram,
    // No modifier bit carries Super or Alt in the keyboard's modifier mapping.
    noModifierKey,
    // The keymap has no key at that position.
    keyNotInKeymap,
    // The desktop makes global keys itself: the user binds `wordlark --open`
    // in the compositor's configuration.
    setInCompositor,
    // No global shortcuts service (the desktop portal's) answered.
    noShortcutService,
    // The global shortcuts service declined the combination.
    refusedByDesktop,
};

// A short phrase for the log and the settings ("held by another program").
std::string_view describe(HotKeyRefusal refusal);

// System-wide hot keys: key combinations that reach this application wherever
// the user works.
class HotKeyPort : public Port {
public:
    // What the desktop said of a registration: granted (no refusal) or
    // refused with the reason; and, when the user changed the key in the
    // desktop's own settings, the key as the desktop shows it.
    struct Outcome {
        std::optional<HotKeyRefusal> refusal;
        std::string desktopTrigger;
        // Beside a refusal, what the desktop said in its own words (a D-Bus
        // error's name and message, say), for the log and the settings.
        std::string detail;

        static Outcome granted(std::string desktopTrigger = {})
        {
            return {std::nullopt, std::move(desktopTrigger), {}};
        }
        static Outcome refused(HotKeyRefusal refusal, std::string detail = {})
        {
            return {refusal, {}, std::move(detail)};
        }
        bool operator==(const Outcome&) const = default;
    };
    using OutcomeHandler = std::function<void(const Outcome&)>;

    // keyCode is a key position (virtual key code), modifiers a mask of
    // CarbonModifier bits. The outcome comes once the desktop has answered:
    // inside the call where it answers at once (an X11 grab), later where it
    // is asked (a desktop portal, which may ask the user first), and again
    // whenever the desktop changes its answer. While the returned
    // subscription lives, each press calls onPressed inside the platform's
    // event dispatch; its end withdraws the registration, or the request
    // still under way, and no outcome follows. A refusal leaves nothing of
    // the combination active.
    [[nodiscard]] virtual Subscription registerHotKey(std::uint32_t keyCode,
                                                      std::uint32_t modifiers,
                                                      std::function<void()> onPressed,
                                                      OutcomeHandler onOutcome) = 0;
    // Where global keys are the compositor's: the configuration line that
    // runs `wordlark --open` on the combination. None elsewhere.
    virtual std::optional<std::string> compositorBinding(std::uint32_t /*keyCode*/,
                                                         std::uint32_t /*modifiers*/)
    {
        return std::nullopt;
    }
    // Where the desktop keeps the key as a shortcut of its own that Wordlark
    // can write for the user: that shortcut. A registration is then granted
    // while the shortcut is bound and moved to the combination; the desktop
    // presses it by running `wordlark --open`, never through onPressed, and
    // it outlives the registration. None elsewhere.
    virtual DesktopShortcutPort* desktopShortcut() { return nullptr; }
};

// Hot keys the desktop grants or refuses at once (X11's grabs, a
// compositor that makes global keys itself).
class SynchronousHotKey : public HotKeyPort {
public:
    using Result = std::variant<Subscription, HotKeyRefusal>;

    Subscription registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                std::function<void()> onPressed, OutcomeHandler onOutcome) override;
    // The registration as the desktop answers it: granted for as long as
    // the subscription lives, or refused.
    virtual Result registerNow(std::uint32_t keyCode, std::uint32_t modifiers,
                               std::function<void()> onPressed) = 0;
};

} // namespace wordlark
