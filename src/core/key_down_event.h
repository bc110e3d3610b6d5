#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wordlark {

// Modifier flags of a key event (the bit values of the event flags the stored
// shortcuts were first recorded with).
namespace ModifierFlag {
inline constexpr std::uint32_t capsLock = 0x10000;
inline constexpr std::uint32_t shift = 0x20000;
inline constexpr std::uint32_t control = 0x40000;
inline constexpr std::uint32_t option = 0x80000;
inline constexpr std::uint32_t command = 0x100000;
} // namespace ModifierFlag

// One key press, as the shortcut recorder sees it.
struct KeyDownEvent {
    // The key's position as a virtual key code (53 is Escape); none for a key
    // whose position has no such code.
    std::optional<std::uint16_t> keyCode;
    std::uint32_t modifierFlags = 0;
    // The text the key produces with the modifier keys disregarded; none when
    // it produces no text.
    std::optional<std::string> charactersIgnoringModifiers;
};

} // namespace wordlark
