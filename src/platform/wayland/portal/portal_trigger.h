#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wordlark::wayland {

// A stored shortcut (key position and Carbon modifier bits) as the
// GlobalShortcuts portal's preferred trigger, in the words of the desktop
// shortcuts rules: XKB's modifier names and a keysym name, "CTRL+ALT+w",
// "SHIFT+LOGO+F1", with Command as the logo key (Super) and Option as Alt.
// The key is named by what it types on a US layout (its position's key).
// None for a position without a key.
std::optional<std::string> portalTrigger(std::uint32_t keyCode, std::uint32_t modifiers);

} // namespace wordlark::wayland
