#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace wordlark {

// Stored shortcuts name keys by position with the virtual key codes of the
// ANSI keyboard layout (35 is the P key, 53 Escape). Each code maps to the XKB
// name of the same position; the X key code is then found in the keymap, so a
// shortcut stays on its key under every layout. Modifier keys are not listed:
// they are never the key of a shortcut.
class VirtualKeyTable {
public:
    struct Entry {
        std::uint16_t virtualKeyCode;
        std::string_view keyName;
    };

    static std::optional<std::string_view> keyName(std::uint32_t virtualKeyCode);
    static std::optional<std::uint16_t> virtualKeyCode(std::string_view keyName);
    static std::span<const Entry> entries();
};

} // namespace wordlark
