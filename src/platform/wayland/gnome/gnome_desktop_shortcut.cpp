/*
 * Turns an evdev-style key position and modifiers into GNOME's spelling through accelerator, then
 * hands the work to the custom shortcut it holds, which answers through the callback. A key that
 * cannot be named is refused here, before any setting is touched.
 */
#include "gnome_desktop_shortcut.h"

#include "gnome_accelerator.h"
#include "program_command.h"

namespace wordlark::gnome {

namespace {

const char* const noName = "GNOME has no name for the key";

} // namespace

void GnomeDesktopShortcut::readBound(std::function<void(bool bound)> done)
{
    // Settings that cannot be read count as not bound, since the caller's answer has no third
    // state.
    m_shortcut.readBound(
        [done = std::move(done)](std::optional<bool> bound) { done(bound.value_or(false)); });
}

void GnomeDesktopShortcut::bind(std::uint32_t keyCode, std::uint32_t modifiers, Done done)
{
    const auto combination = accelerator(keyCode, modifiers);
    if (!combination) {
        done(noName);
        return;
    }
    // Program and option are separate elements, so a path with spaces stays one argument.
    m_shortcut.bind(*combination, {wayland::programCommand(), "--open"}, std::move(done));
}

void GnomeDesktopShortcut::move(std::uint32_t keyCode, std::uint32_t modifiers, Done done)
{
    const auto combination = accelerator(keyCode, modifiers);
    if (!combination) {
        done(noName);
        return;
    }
    m_shortcut.moveTo(*combination, std::move(done));
}

void GnomeDesktopShortcut::remove(Done done)
{
    m_shortcut.remove(std::move(done));
}

std::optional<std::string> GnomeDesktopShortcut::accelerator(std::uint32_t keyCode,
                                                             std::uint32_t modifiers) const
{
    return gnomeAccelerator(m_keyNames, keyCode, modifiers);
}

} // namespace wordlark::gnome
