#include "portal_trigger.h"

#include "layout_keymap.h"
#include "shortcut_option.h"
#include "virtual_key_table.h"

#include <cctype>
#include <memory>
#include <utility>

namespace wordlark::wayland {

namespace {

// Qt's names (KDE reads the trigger as a QKeySequence) for keys whose
// keysym name differs or whose text is blank.
std::string keyName(const xkb::LayoutKeymap& keymap, xkb_keycode_t keycode)
{
    const std::string keysym = keymap.levelOneKeysymName(keycode);
    if (keysym == "space")
        return "Space";
    const auto text = keymap.levelOneText(keycode);
    if (text && text->size() == 1) {
        const char character = (*text)[0];
        return std::string(1,
                           static_cast<char>(std::toupper(static_cast<unsigned char>(character))));
    }
    return keysym;
}

} // namespace

std::optional<std::string> portalTrigger(std::uint32_t keyCode, std::uint32_t modifiers)
{
    static const std::unique_ptr<xkb::LayoutKeymap> keymap = xkb::LayoutKeymap::compile("us");
    const auto position = xkb::VirtualKeyTable::keyName(keyCode);
    const auto keycode = position && keymap ? keymap->keycode(*position) : std::nullopt;
    if (!keycode)
        return std::nullopt;
    const std::string key = keyName(*keymap, *keycode);
    if (key.empty())
        return std::nullopt;
    std::string trigger;
    for (const auto& [bit, name] :
         {std::pair{CarbonModifier::control, "CTRL"}, std::pair{CarbonModifier::option, "ALT"},
          std::pair{CarbonModifier::shift, "SHIFT"}, std::pair{CarbonModifier::command, "META"}})
        if ((modifiers & bit) != 0)
            trigger += std::string(name) + "+";
    return trigger + key;
}

} // namespace wordlark::wayland
