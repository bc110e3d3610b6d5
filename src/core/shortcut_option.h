#pragma once

#include <cstdint>
#include <string>

namespace wordlark {

// Bits of the modifier mask stored with a shortcut (Carbon's values, kept so
// that a stored shortcut means the same on every platform).
namespace CarbonModifier {
inline constexpr std::uint32_t command = 0x0100;
inline constexpr std::uint32_t shift = 0x0200;
inline constexpr std::uint32_t option = 0x0800;
inline constexpr std::uint32_t control = 0x1000;
} // namespace CarbonModifier

// The global shortcut: a key position (virtual key code), a modifier mask and
// the text shown for it. The name is descriptive only and never recomputed.
struct ShortcutOption {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    std::string name;

    bool operator==(const ShortcutOption&) const = default;
};

} // namespace wordlark
