#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace wordlark {

// The keysym a layout types at level one of a key, the key named as XKB
// names it ("AD01"); 0 when the layout leaves the key empty.
using LevelOneKeysym = std::function<std::uint32_t(std::string_view keyName)>;

// Whether a keyboard layout is Latin: level one of the three letter rows of
// the main key block types all of a...z (either case). The rows are wide
// enough for layouts that move letters about (Dvorak, AZERTY, Turkish F).
bool typesLatinLetters(const LevelOneKeysym& levelOneKeysym);

} // namespace wordlark
