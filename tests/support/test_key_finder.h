#pragma once

#include <cstdint>
#include <string_view>
#include <vector>
#include <xkbcommon/xkbcommon.h>

namespace wordlark::test {

// What the test keyboards press: the keys of a keymap's first layout that
// type given keysyms, and combinations written as "Super+Alt+p".
class TestKeyFinder {
public:
    struct Key {
        std::uint32_t keycode = 0; // xkb's, evdev's plus 8
        bool shifted = false;
    };
    struct Combination {
        std::vector<xkb_keysym_t> modifiers; // in the order written
        xkb_keysym_t key = XKB_KEY_NoSymbol;
    };

    explicit TestKeyFinder(xkb_keymap* keymap) : m_keymap(keymap) {}

    // The key on level one or two; throws when no key types the keysym.
    Key keyFor(xkb_keysym_t keysym) const;

    // Modifiers (Super, Alt, Ctrl, Shift) and one key named as xkbcommon
    // names keysyms; throws for unknown names.
    static Combination parse(std::string_view combination);
    // The keysym of an ASCII character; a line feed is Return.
    static xkb_keysym_t keysymOf(char character);

private:
    xkb_keymap* m_keymap;
};

} // namespace wordlark::test
