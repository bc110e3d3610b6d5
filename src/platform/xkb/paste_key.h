#pragma once

#include <optional>
#include <xkbcommon/xkbcommon.h>

namespace wordlark::xkb {

// The key to press with Ctrl for a paste: the key whose level one types v in
// the active layout, else in the first layout that has one; with no v
// anywhere, the V position (AB04) when some layout has a Latin letter there,
// which toolkits take for Ctrl+V. None when nothing could type Ctrl+V. Keys
// are 8..255, as X and evdev (plus 8) both number them.
std::optional<xkb_keycode_t> keyForPasteV(xkb_keymap* keymap,
                                          std::optional<xkb_layout_index_t> activeLayout);

} // namespace wordlark::xkb
