/*
 * Finds which X modifier bits stand for Super, Alt, Num Lock and Scroll Lock, and translates
 * between X masks and the program's own flags. read joins two server tables, the key codes of each
 * modifier and the keysyms of each key code; the other methods work from that snapshot without
 * asking the server again. Shift, Lock and Control have fixed bits in the protocol, so only the
 * others are searched for. A bit of 0 means that no modifier holds the key.
 */
#include "modifier_mapping.h"

#include "key_down_event.h"
#include "shortcut_option.h"
#include "xcb_reply.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace wordlark::x11 {

namespace {

// The keysyms of every key, as the core protocol reports them.
class KeyboardMapping {
public:
    explicit KeyboardMapping(xcb_connection_t* connection)
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        m_minKeycode = setup->min_keycode;
        // Both ends are included: key codes 8 to 255 make 248, which still fits the request's
        // eight-bit count.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        // Waits for the server. A failed request leaves the reply null, which valid() reports.
        m_reply.reset(xcb_get_keyboard_mapping_reply(
            connection,
            xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<uint8_t>(count)),
            nullptr));
    }

    bool valid() const { return m_reply != nullptr; }

    bool hasKeysym(xcb_keycode_t keycode, xcb_keysym_t wanted) const
    {
        if (!m_reply || keycode < m_minKeycode)
            return false;
        const int perKeycode = m_reply->keysyms_per_keycode;
        const std::span<const xcb_keysym_t> keysyms(
            xcb_get_keyboard_mapping_keysyms(m_reply.get()),
            static_cast<std::size_t>(xcb_get_keyboard_mapping_keysyms_length(m_reply.get())));
        // The reply is a flat array with one row per key code, starting at the lowest. With a
        // minimum of 8 and 7 keysyms per key, key 50 starts at 42 * 7 = 294.
        const std::size_t first = static_cast<std::size_t>(keycode - m_minKeycode) * perKeycode;
        // A key code past the last row would otherwise read beyond the reply.
        if (first + perKeycode > keysyms.size())
            return false;
        // The whole row is searched, so a keysym on a shifted level or in another group counts
        // too.
        const auto row = keysyms.subspan(first, perKeycode);
        return std::find(row.begin(), row.end(), wanted) != row.end();
    }

private:
    xcb_keycode_t m_minKeycode = 0;
    XcbReply<xcb_get_keyboard_mapping_reply_t> m_reply;
};

} // namespace

std::optional<ModifierMapping> ModifierMapping::read(xcb_connection_t* connection)
{
    const XcbReply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    const KeyboardMapping keyboard(connection);
    if (!reply || !keyboard.valid())
        return std::nullopt;

    const int perModifier = reply->keycodes_per_modifier;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int total = xcb_get_modifier_mapping_keycodes_length(reply.get());
    // The bit of the first modifier (Shift = bit 0 ... Mod5 = bit 7) that
    // holds one of the keysyms, tried in the order given.
    const auto bitHolding = [&](std::initializer_list<xcb_keysym_t> wanted) -> std::uint16_t {
        // The keysym is the outer loop, so the order given outranks the modifier's position: with
        // Super_R on Mod3 and Super_L on Mod4 the result is Mod4, 0x40.
        for (const xcb_keysym_t keysym : wanted) {
            for (int modifier = 0; modifier < 8; ++modifier) {
                for (int i = 0; i < perModifier && modifier * perModifier + i < total; ++i) {
                    const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
                    // Unused slots in a modifier's row hold 0, which is no key.
                    if (keycode != 0 && keyboard.hasKeysym(keycode, keysym))
                        return static_cast<std::uint16_t>(1u << modifier);
                }
            }
        }
        return 0;
    };

    ModifierMapping mapping;
    mapping.m_command = bitHolding({XKB_KEY_Super_L, XKB_KEY_Super_R});
    mapping.m_option = bitHolding({XKB_KEY_Alt_L, XKB_KEY_Alt_R});
    mapping.m_numLock = bitHolding({XKB_KEY_Num_Lock});
    mapping.m_scrollLock = bitHolding({XKB_KEY_Scroll_Lock});
    // Row i / perModifier belongs to that modifier's bit. With no key codes per modifier the total
    // is 0 too, so the test of i ends the loop before the division.
    for (int i = 0; i < total && i / perModifier < 8; ++i) {
        if (keycodes[i] != 0)
            mapping.m_rows[static_cast<std::size_t>(i / perModifier)].push_back(keycodes[i]);
    }
    return mapping;
}

// None when a wanted modifier has no bit here. Leaving it out instead would turn command+shift
// into plain shift, a different shortcut. Bits other than these four are ignored.
std::optional<std::uint16_t> ModifierMapping::fromCarbon(std::uint32_t carbonModifiers) const
{
    std::uint16_t mask = 0;
    if (carbonModifiers & CarbonModifier::control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (carbonModifiers & CarbonModifier::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (carbonModifiers & CarbonModifier::option) {
        if (m_option == 0)
            return std::nullopt;
        mask |= m_option;
    }
    if (carbonModifiers & CarbonModifier::command) {
        if (m_command == 0)
            return std::nullopt;
        mask |= m_command;
    }
    return mask;
}

// With Alt on Mod1 (0x08) and Super on Mod4 (0x40), a state of 0x48 gives option | command. Num
// Lock, Scroll Lock and mouse button bits have no flag of their own here.
std::uint32_t ModifierMapping::eventFlags(std::uint16_t state) const
{
    std::uint32_t flags = 0;
    if (state & XCB_MOD_MASK_LOCK)
        flags |= ModifierFlag::capsLock;
    if (state & XCB_MOD_MASK_SHIFT)
        flags |= ModifierFlag::shift;
    if (state & XCB_MOD_MASK_CONTROL)
        flags |= ModifierFlag::control;
    if (m_option != 0 && (state & m_option))
        flags |= ModifierFlag::option;
    if (m_command != 0 && (state & m_command))
        flags |= ModifierFlag::command;
    return flags;
}

std::uint16_t ModifierMapping::lockMask() const
{
    // An unassigned lock is 0 and adds nothing.
    return static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | m_numLock | m_scrollLock);
}

// Builds every union of the lock bits, starting from none. Lock 0x02 and Num Lock 0x10 without a
// Scroll Lock give 0, 0x02, 0x10 and 0x12.
std::vector<std::uint16_t> ModifierMapping::lockCombinations() const
{
    std::vector<std::uint16_t> combinations{0};
    for (const std::uint16_t lock :
         {static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK), m_numLock, m_scrollLock}) {
        // Skips an unassigned lock and one sharing a bit with an earlier lock; either would only
        // add duplicates.
        if (lock == 0 || std::any_of(combinations.begin(), combinations.end(),
                                     [lock](std::uint16_t mask) { return mask == lock; }))
            continue;
        // The count is taken before the list grows, so only the earlier masks are extended.
        // Indexing stays valid when push_back reallocates, where an iterator would not.
        const std::size_t count = combinations.size();
        for (std::size_t i = 0; i < count; ++i)
            combinations.push_back(combinations[i] | lock);
    }
    return combinations;
}

// Goes by the server's modifier rows and not by keysyms, so any key assigned to a modifier counts,
// lock keys included.
bool ModifierMapping::isModifierKey(xcb_keycode_t keycode) const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [keycode](const auto& row) {
        return std::find(row.begin(), row.end(), keycode) != row.end();
    });
}

} // namespace wordlark::x11
