/*
 * Grants a hot key by moving a custom shortcut that GNOME already lists, in two asynchronous
 * steps: read whether it is bound, then move it. It never creates one; an unbound shortcut is
 * refused, and compositorBinding supplies the instructions.
 */
#include "gnome_hot_key.h"

#include "gnome_custom_shortcut.h"
#include "log_categories.h"
#include "program_command.h"

#include <memory>

namespace wordlark::gnome {

Subscription GnomeHotKey::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                         std::function<void()>, OutcomeHandler onOutcome)
{
    // This refusal reaches the handler before the call returns, ahead of any settings access.
    if (!m_shortcut.accelerator(keyCode, modifiers)) {
        onOutcome(Outcome::refused(HotKeyRefusal::keyNotInKeymap));
        return {};
    }
    // GNOME presses it by running `wordlark --open`: nothing to hold here,
    // and the shortcut outlives the program. A registration that ended hears
    // nothing more.
    const auto told = std::make_shared<OutcomeHandler>(std::move(onOutcome));
    // Both callbacks hold the handler weakly, so only the returned Subscription keeps it alive
    // across the two steps.
    m_shortcut.readBound([this, keyCode, modifiers, weakTold = std::weak_ptr(told)](bool bound) {
        const auto told = weakTold.lock();
        if (!told)
            return;
        if (!bound) {
            (*told)(Outcome::refused(HotKeyRefusal::setInCompositor));
            return;
        }
        // The caller may drop the registration while the move is under way, hence the second lock
        // inside.
        m_shortcut.move(keyCode, modifiers, [weakTold](const std::optional<std::string>& failure) {
            const auto told = weakTold.lock();
            if (!told)
                return;
            if (!failure) {
                (*told)(Outcome::granted());
                return;
            }
            logFailure(lcGnome, "gnome shortcut not moved: " + *failure);
            (*told)(Outcome::refused(HotKeyRefusal::setInCompositor, *failure));
        });
    });
    // The empty function exists for its capture: releasing it silences the outcome, but neither
    // undoes nor stops a move already begun.
    return Subscription([told] {});
}

std::optional<std::string> GnomeHotKey::compositorBinding(std::uint32_t keyCode,
                                                          std::uint32_t modifiers)
{
    const auto accelerator = m_shortcut.accelerator(keyCode, modifiers);
    if (!accelerator)
        return std::nullopt;
    // Lines to copy: quoted as GNOME will split them.
    const std::string program = wayland::programCommand();
    return "run " + wayland::shellCommandLine({program, "--bind-gnome-shortcut"}) +
           ", or in Settings > Keyboard > Custom Shortcuts add " + *accelerator + " running " +
           wayland::shellCommandLine({program, "--open"});
}

} // namespace wordlark::gnome
