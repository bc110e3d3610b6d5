#pragma once

#include "port.h"

#include <cstdint>
#include <optional>
#include <string>

namespace wordlark {

// A shortcut the desktop keeps and runs `wordlark --open` on, where programs
// cannot register global keys of their own (GNOME's custom shortcuts).
// Wordlark writes and removes it for the user; it outlives the program.
class DesktopShortcutPort : public Port {
public:
    // The desktop as its users know it ("GNOME").
    virtual std::string desktopName() const = 0;
    // Whether the desktop lists the shortcut; false when that cannot be read.
    virtual bool isBound() = 0;
    // Makes the combination (a key position and a mask of CarbonModifier
    // bits) the shortcut, or moves it there. Why not; none when done.
    virtual std::optional<std::string> bind(std::uint32_t keyCode, std::uint32_t modifiers) = 0;
    // Takes the shortcut away, leaving the user's others as they were. Why
    // not; none when done or when there was none.
    virtual std::optional<std::string> remove() = 0;
};

} // namespace wordlark
