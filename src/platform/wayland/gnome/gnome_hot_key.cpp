#include "gnome_hot_key.h"

#include "app_logger.h"
#include "gnome_custom_shortcut.h"
#include "program_command.h"

namespace wordlark::gnome {

HotKeyPort::Result GnomeHotKey::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                               std::function<void()>)
{
    if (!m_shortcut.accelerator(keyCode, modifiers))
        return HotKeyRefusal::keyNotInKeymap;
    if (!m_shortcut.isBound())
        return HotKeyRefusal::setInCompositor;
    // GNOME presses it by running `wordlark --open`: nothing to hold here,
    // and the shortcut outlives the program.
    if (const auto failure = m_shortcut.move(keyCode, modifiers)) {
        AppLogger::shared().log("gnome shortcut not moved: " + *failure);
        return HotKeyRefusal::setInCompositor;
    }
    return Subscription();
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
