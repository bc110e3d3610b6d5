#pragma once

#include "key_down_event.h"
#include "shortcut_option.h"

#include <cstdint>
#include <optional>
#include <string>

namespace wordlark {

// Turns one key press into a shortcut with its display name. Stateless.
class ShortcutRecorder {
public:
    // None for a press without Command, Option, Control or Shift, and for a key
    // whose position has no virtual key code.
    std::optional<ShortcutOption> shortcut(const KeyDownEvent& event) const;

private:
    static std::uint32_t carbonModifiers(std::uint32_t modifierFlags);
    static std::string modifierName(std::uint32_t modifierFlags);
    static std::string keyName(const KeyDownEvent& event);
};

} // namespace wordlark
