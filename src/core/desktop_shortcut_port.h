#pragma once

#include "port.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace wordlark {

// A shortcut the desktop keeps and runs `wordlark --open` on, where programs
// cannot register global keys of their own (GNOME's custom shortcuts).
// Wordlark writes and removes it for the user; it outlives the program.
// Nothing here waits: each answer comes on a later turn of the event loop.
class DesktopShortcutPort : public Port {
public:
    // Why a change could not be made; none when it was.
    using Done = std::function<void(const std::optional<std::string>& failure)>;

    // The desktop as its users know it ("GNOME").
    virtual std::string desktopName() const = 0;
    // Whether the desktop lists the shortcut; false when that cannot be read.
    virtual void readBound(std::function<void(bool bound)> done) = 0;
    // Makes the combination (a key position and a mask of CarbonModifier
    // bits) the shortcut, or moves it there.
    virtual void bind(std::uint32_t keyCode, std::uint32_t modifiers, Done done) = 0;
    // Takes the shortcut away, leaving the user's others as they were; done
    // also when there was none.
    virtual void remove(Done done) = 0;
};

} // namespace wordlark
