#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace wordlark::x11 {

// Which of the eight X modifier bits play which role, read from the server's
// modifier mapping: Command is the bit that holds Super, Option the one that
// holds Alt; NumLock and ScrollLock are found the same way. A role no bit
// holds has mask 0.
class ModifierMapping {
public:
    static std::optional<ModifierMapping> read(xcb_connection_t* connection);

    std::uint16_t command() const { return m_command; }
    std::uint16_t option() const { return m_option; }
    std::uint16_t numLock() const { return m_numLock; }
    std::uint16_t scrollLock() const { return m_scrollLock; }

    // The X modifier mask for a Carbon mask (other Carbon bits are ignored);
    // none when Command or Option is asked for and no bit holds it.
    std::optional<std::uint16_t> fromCarbon(std::uint32_t carbonModifiers) const;
    // The modifier flags (ModifierFlag bits) of an event's state field.
    std::uint32_t eventFlags(std::uint16_t state) const;
    // CapsLock, NumLock and ScrollLock: the bits that never change which
    // shortcut a key press means.
    std::uint16_t lockMask() const;
    // Every combination of the lock bits, none of them included: a passive
    // grab needs one for each, since the lock state is part of the match.
    std::vector<std::uint16_t> lockCombinations() const;
    // Whether the key is bound to one of the eight modifiers.
    bool isModifierKey(xcb_keycode_t keycode) const;
    // The keys bound to one modifier (XCB_MAP_INDEX_SHIFT ... XCB_MAP_INDEX_5).
    const std::vector<xcb_keycode_t>& keys(xcb_map_index_t modifier) const
    {
        return m_rows.at(modifier);
    }

private:
    std::uint16_t m_command = 0;
    std::uint16_t m_option = 0;
    std::uint16_t m_numLock = 0;
    std::uint16_t m_scrollLock = 0;
    std::array<std::vector<xcb_keycode_t>, 8> m_rows;
};

} // namespace wordlark::x11
