/*
 * Refuses each registration without keeping its callback, and instead composes a sway binding line
 * that starts this program with --open from the key's code and its modifiers.
 */
#include "compositor_hot_key.h"

#include "program_command.h"
#include "shortcut_option.h"

namespace wordlark::wayland {

CompositorHotKey::CompositorHotKey() = default;

SynchronousHotKey::Result CompositorHotKey::registerNow(std::uint32_t, std::uint32_t,
                                                        std::function<void()>)
{
    return HotKeyRefusal::setInCompositor;
}

std::optional<std::string> CompositorHotKey::compositorBinding(std::uint32_t keyCode,
                                                               std::uint32_t modifiers)
{
    const auto code = m_keyNames.keycode(keyCode);
    if (!code)
        return std::nullopt;
    std::string combination;
    // The table fixes the order of the prefixes: command with shift gives "Mod4+Shift+", and
    // without modifiers the code follows "bindcode " directly.
    for (const auto& [bit, name] :
         {std::pair{CarbonModifier::command, "Mod4"}, std::pair{CarbonModifier::option, "Mod1"},
          std::pair{CarbonModifier::control, "Ctrl"}, std::pair{CarbonModifier::shift, "Shift"}})
        if ((modifiers & bit) != 0)
            combination += std::string(name) + "+";
    return "bindcode " + combination + std::to_string(*code) + " exec " +
           shellCommandLine({programCommand(), "--open"});
}

} // namespace wordlark::wayland
