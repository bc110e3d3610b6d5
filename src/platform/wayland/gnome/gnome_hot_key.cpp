#include "gnome_hot_key.h"

#include "gnome_accelerator.h"
#include "program_command.h"

namespace wordlark::gnome {

GnomeHotKey::GnomeHotKey() = default;

HotKeyPort::Result GnomeHotKey::registerHotKey(std::uint32_t, std::uint32_t, std::function<void()>)
{
    return HotKeyRefusal::setInCompositor;
}

std::optional<std::string> GnomeHotKey::compositorBinding(std::uint32_t keyCode,
                                                          std::uint32_t modifiers)
{
    const auto accelerator = gnomeAccelerator(m_keyNames, keyCode, modifiers);
    if (!accelerator)
        return std::nullopt;
    const std::string program = wayland::programCommand();
    return "run " + program +
           " --bind-gnome-shortcut, or in Settings > Keyboard > Custom "
           "Shortcuts add " +
           *accelerator + " running " + program + " --open";
}

} // namespace wordlark::gnome
