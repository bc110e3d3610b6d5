#include "gnome_accelerator.h"

#include "shortcut_option.h"
#include "us_key_names.h"

#include <utility>

namespace wordlark::gnome {

std::optional<std::string> gnomeAccelerator(const xkb::UsKeyNames& keyNames, std::uint32_t keyCode,
                                            std::uint32_t modifiers)
{
    const std::string keysym = keyNames.keysymName(keyCode);
    if (keysym.empty())
        return std::nullopt;
    std::string accelerator;
    // GNOME reads them in any order. <Control>, not GTK 3's <Primary>, which
    // GTK reads only with a display.
    for (const auto& [bit, name] : {std::pair{CarbonModifier::shift, "<Shift>"},
                                    std::pair{CarbonModifier::control, "<Control>"},
                                    std::pair{CarbonModifier::option, "<Alt>"},
                                    std::pair{CarbonModifier::command, "<Super>"}})
        if ((modifiers & bit) != 0)
            accelerator += name;
    return accelerator + keysym;
}

} // namespace wordlark::gnome
