#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace wordlark::wayland {

// The keyboard layouts xkeyboard-config knows, found by their description
// ("English (US)", "Russian"): the name a compiled keymap gives its groups,
// and all that sway reports of a keyboard's layouts.
class LayoutRegistry {
public:
    struct Names {
        std::string layout;  // "us"
        std::string variant; // "dvorak"; empty for the layout's base variant
    };

    // Reads the evdev rules' layout list, extras included.
    LayoutRegistry();

    std::optional<Names> find(std::string_view description) const;

private:
    std::unordered_map<std::string, Names> m_byDescription;
};

} // namespace wordlark::wayland
