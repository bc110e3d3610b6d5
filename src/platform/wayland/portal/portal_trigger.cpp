/*
 * Asks a US key name lookup, built once and shared by later calls, for the position's keysym name
 * and puts the modifier words before it.
 */
#include "portal_trigger.h"

#include "shortcut_option.h"
#include "us_key_names.h"

#include <utility>

namespace wordlark::wayland {

std::optional<std::string> portalTrigger(std::uint32_t keyCode, std::uint32_t modifiers)
{
    static const xkb::UsKeyNames keyNames;
    const std::string key = keyNames.keysymName(keyCode);
    if (key.empty())
        return std::nullopt;
    std::string trigger;
    // The list sets the order, whatever the bits: command, shift and control with the comma key
    // give "CTRL+SHIFT+LOGO+comma".
    for (const auto& [bit, name] :
         {std::pair{CarbonModifier::control, "CTRL"}, std::pair{CarbonModifier::option, "ALT"},
          std::pair{CarbonModifier::shift, "SHIFT"}, std::pair{CarbonModifier::command, "LOGO"}})
        if ((modifiers & bit) != 0)
            trigger += std::string(name) + "+";
    return trigger + key;
}

} // namespace wordlark::wayland
