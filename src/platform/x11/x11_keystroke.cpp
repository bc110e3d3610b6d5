#include "x11_keystroke.h"

#include "xcb_reply.h"

#include <algorithm>
#include <optional>
#include <vector>
#include <xcb/xtest.h>

namespace wordlark::x11 {

namespace {

// Rows of the core modifier mapping.
constexpr int shiftRow = 0;
constexpr int controlRow = 2;
constexpr int rowCount = 8;

struct Chord {
    xcb_keycode_t modifier;
    xcb_keycode_t key;
};

// The keys of the modifier mapping and which of them are down now.
struct ModifierKeys {
    std::vector<std::vector<xcb_keycode_t>> rows;
    std::vector<xcb_keycode_t> held;
};

std::optional<ModifierKeys> readModifierKeys(xcb_connection_t* connection)
{
    // Both requests go out before either reply is awaited: one round trip.
    const auto mappingCookie = xcb_get_modifier_mapping(connection);
    const auto keysCookie = xcb_query_keymap(connection);
    const XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, mappingCookie, nullptr));
    const XcbReply<xcb_query_keymap_reply_t> keys(
        xcb_query_keymap_reply(connection, keysCookie, nullptr));
    if (!mapping || !keys)
        return std::nullopt;

    ModifierKeys result;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perRow = mapping->keycodes_per_modifier;
    if (xcb_get_modifier_mapping_keycodes_length(mapping.get()) < perRow * rowCount)
        return std::nullopt;
    for (int row = 0; row < rowCount; ++row) {
        std::vector<xcb_keycode_t> rowKeys;
        for (int column = 0; column < perRow; ++column) {
            const xcb_keycode_t code = codes[row * perRow + column];
            if (code == 0)
                continue;
            rowKeys.push_back(code);
            const bool down = (keys->keys[code / 8] & (1u << (code % 8))) != 0;
            if (down &&
                std::find(result.held.begin(), result.held.end(), code) == result.held.end())
                result.held.push_back(code);
        }
        result.rows.push_back(std::move(rowKeys));
    }
    return result;
}

// The key of a modifier row that types the given keysym (Control_L, Shift_L),
// else the row's first key.
std::optional<xcb_keycode_t> modifierKey(const std::vector<xcb_keycode_t>& row,
                                         xkb_keysym_t preferred, X11Keymap& keymap)
{
    for (const xcb_keycode_t code : row) {
        if (keymap.levelOneKeysym(code, 0) == preferred)
            return code;
    }
    if (row.empty())
        return std::nullopt;
    return row.front();
}

std::optional<Chord> pasteChord(const ModifierKeys& modifiers, X11Keymap& keymap)
{
    if (const auto v = keymap.keycode("AB04")) {
        for (std::uint32_t group = 0; group < keymap.groupCount(); ++group) {
            if (!isLatinLetter(keymap.levelOneKeysym(*v, group)))
                continue;
            if (const auto control =
                    modifierKey(modifiers.rows[controlRow], XKB_KEY_Control_L, keymap))
                return Chord{*control, *v};
            return std::nullopt;
        }
    }
    const auto insert = keymap.keycode("INS");
    const auto shift = modifierKey(modifiers.rows[shiftRow], XKB_KEY_Shift_L, keymap);
    if (insert && shift)
        return Chord{*shift, *insert};
    return std::nullopt;
}

} // namespace

X11Keystroke::X11Keystroke(xcb_connection_t* connection)
    : m_connection(connection), m_keymap(connection)
{
}

void X11Keystroke::sendPaste()
{
    // Without XTEST on the server the request would end the whole connection.
    const auto* xtest = xcb_get_extension_data(m_connection, &xcb_test_id);
    if (xtest == nullptr || !xtest->present)
        return;
    const auto modifiers = readModifierKeys(m_connection);
    if (!modifiers)
        return;
    const auto chord = pasteChord(*modifiers, m_keymap);
    if (!chord)
        return;

    std::vector<xcb_void_cookie_t> cookies;
    const auto fake = [&](std::uint8_t type, xcb_keycode_t code) {
        cookies.push_back(xcb_test_fake_input_checked(m_connection, type, code, XCB_CURRENT_TIME,
                                                      XCB_WINDOW_NONE, 0, 0, 0));
    };
    // A modifier the user still holds would turn the chord into another one.
    for (const xcb_keycode_t code : modifiers->held)
        fake(XCB_KEY_RELEASE, code);
    fake(XCB_KEY_PRESS, chord->modifier);
    fake(XCB_KEY_PRESS, chord->key);
    fake(XCB_KEY_RELEASE, chord->key);
    fake(XCB_KEY_RELEASE, chord->modifier);
    xcb_flush(m_connection);
    // A refused event is skipped like a missing one; the check only keeps the
    // error away from Qt's error log.
    for (const auto cookie : cookies)
        XcbReply<xcb_generic_error_t>(xcb_request_check(m_connection, cookie));
}

} // namespace wordlark::x11
