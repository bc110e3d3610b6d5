#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace wordlark::test {

// A combination the test keyboards press: modifiers (Super, Alt, Ctrl or
// Control, Shift) and one key named as xkbcommon names keysyms, joined by
// "+": "Super+Alt+p", "Return", "Ctrl++". All as keysyms, the modifiers as
// their left keys.
struct KeyCombination {
    std::vector<std::uint32_t> modifiers;
    std::uint32_t key = 0;
};

// Throws std::invalid_argument for an unknown modifier or key.
KeyCombination parseKeyCombination(std::string_view combination);

} // namespace wordlark::test
