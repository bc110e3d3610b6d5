#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wordlark::xkb {
class UsKeyNames;
}

namespace wordlark::gnome {

// The shortcut (a key position and a mask of CarbonModifier bits) as GNOME
// reads accelerators from its settings: "<Alt><Super>p", "<Shift><Control>space";
// the key named as on a US layout, as GNOME Settings names it. None for a
// position without a name.
std::optional<std::string> gnomeAccelerator(const xkb::UsKeyNames& keyNames, std::uint32_t keyCode,
                                            std::uint32_t modifiers);

} // namespace wordlark::gnome
