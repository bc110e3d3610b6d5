#pragma once

#include <xkbcommon/xkbcommon.h>

namespace wordlark::xkb {

// a...z or A...Z.
bool isLatinLetter(xkb_keysym_t keysym);

// Whether level one of the layout's letter keys types all of a...z: the test
// for a layout the keyword can be typed in.
bool layoutTypesLatinLetters(xkb_keymap* keymap, xkb_layout_index_t layout);

} // namespace wordlark::xkb
