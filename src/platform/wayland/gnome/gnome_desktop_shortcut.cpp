#include "gnome_desktop_shortcut.h"

#include "gnome_accelerator.h"
#include "program_command.h"

namespace wordlark::gnome {

namespace {

const char* const noName = "GNOME has no name for the key";

} // namespace

bool GnomeDesktopShortcut::isBound()
{
    return m_shortcut.isBound().value_or(false);
}

std::optional<std::string> GnomeDesktopShortcut::bind(std::uint32_t keyCode,
                                                      std::uint32_t modifiers)
{
    const auto combination = accelerator(keyCode, modifiers);
    if (!combination)
        return noName;
    return m_shortcut.bind(*combination, {wayland::programCommand(), "--open"});
}

std::optional<std::string> GnomeDesktopShortcut::move(std::uint32_t keyCode,
                                                      std::uint32_t modifiers)
{
    const auto combination = accelerator(keyCode, modifiers);
    if (!combination)
        return noName;
    return m_shortcut.moveTo(*combination);
}

std::optional<std::string> GnomeDesktopShortcut::remove()
{
    return m_shortcut.remove();
}

std::optional<std::string> GnomeDesktopShortcut::accelerator(std::uint32_t keyCode,
                                                             std::uint32_t modifiers) const
{
    return gnomeAccelerator(m_keyNames, keyCode, modifiers);
}

} // namespace wordlark::gnome
