/*
 * Finds the key in two lookups, from the position to an XKB key name and from that to a keycode in
 * a US keymap, then puts the modifier words before the keysym's name.
 */
#include "portal_trigger.h"

#include "layout_keymap.h"
#include "shortcut_option.h"
#include "virtual_key_table.h"

#include <memory>
#include <utility>

namespace wordlark::wayland {

std::optional<std::string> portalTrigger(std::uint32_t keyCode, std::uint32_t modifiers)
{
    static const std::unique_ptr<xkb::LayoutKeymap> keymap = xkb::LayoutKeymap::compile("us");
    const auto position = xkb::VirtualKeyTable::keyName(keyCode);
    // The keymap is compiled once per process; if that failed it is null, and every position ends
    // here without a trigger.
    const auto keycode = position && keymap ? keymap->keycode(*position) : std::nullopt;
    if (!keycode)
        return std::nullopt;
    // Keys are named as xkbcommon names their keysyms ("w", "comma", "F1").
    const std::string key = keymap->levelOneKeysymName(*keycode);
    if (key.empty())
        return std::nullopt;
    std::string trigger;
    for (const auto& [bit, name] :
         {std::pair{CarbonModifier::control, "CTRL"}, std::pair{CarbonModifier::option, "ALT"},
          std::pair{CarbonModifier::shift, "SHIFT"}, std::pair{CarbonModifier::command, "LOGO"}})
        if ((modifiers & bit) != 0)
            trigger += std::string(name) + "+";
    return trigger + key;
}

} // namespace wordlark::wayland
