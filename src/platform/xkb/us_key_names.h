#pragma once

#include "layout_keymap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace wordlark::xkb {

// Names of key positions as compositors take them in their key bindings: the
// keysym the key types on level one of a US layout ("p", "F1", "space").
// Bindings made so stay on the same keys under every layout, as the shortcut
// (a key position) does.
class UsKeyNames {
public:
    UsKeyNames();
    ~UsKeyNames();

    // The name for a virtual key code (virtual_key_table.h); empty for a
    // position without one.
    std::string keysymName(std::uint32_t virtualKeyCode) const;
    // The XKB key code of the position (33 for P), the same in every keymap
    // built with the evdev rules; none for a position without one.
    std::optional<std::uint32_t> keycode(std::uint32_t virtualKeyCode) const;

private:
    std::unique_ptr<LayoutKeymap> m_keymap;
};

} // namespace wordlark::xkb
