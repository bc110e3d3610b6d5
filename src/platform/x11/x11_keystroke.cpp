#include "x11_keystroke.h"

#include "log_categories.h"
#include "modifier_mapping.h"
#include "paste_key.h"
#include "x11_display.h"
#include "xcb_reply.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xtest.h>

namespace wordlark::x11 {

namespace {

// The modifier keys the user holds down now.
std::vector<xcb_keycode_t> heldModifierKeys(xcb_connection_t* connection,
                                            const ModifierMapping& mapping)
{
    const XcbReply<xcb_query_keymap_reply_t> keys(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
    std::vector<xcb_keycode_t> held;
    if (!keys)
        return held;
    for (int row = XCB_MAP_INDEX_SHIFT; row <= XCB_MAP_INDEX_5; ++row) {
        for (const xcb_keycode_t code : mapping.keys(static_cast<xcb_map_index_t>(row))) {
            const bool down = (keys->keys[code / 8] & (1u << (code % 8))) != 0;
            if (down && std::find(held.begin(), held.end(), code) == held.end())
                held.push_back(code);
        }
    }
    return held;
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

// The key to press with Ctrl for a paste; none when the keymap has nothing
// Ctrl+V could be typed with.
std::optional<xcb_keycode_t> keyForV(X11Keymap& keymap)
{
    const auto key = xkb::keyForPasteV(keymap.keymap(), keymap.lockedGroup());
    if (!key)
        return std::nullopt;
    return static_cast<xcb_keycode_t>(*key);
}

} // namespace

X11Keystroke::X11Keystroke(X11Display& display) : m_display(display) {}

PasteChord X11Keystroke::typeableChord(PasteChord wanted)
{
    if (wanted == PasteChord::shiftInsert || keyForV(m_display.keymap()))
        return wanted;
    return PasteChord::shiftInsert;
}

void X11Keystroke::sendPaste(PasteChord chord)
{
    xcb_connection_t* connection = m_display.connection();
    // Without XTEST on the server the request would end the whole connection.
    const auto* xtest = xcb_get_extension_data(connection, &xcb_test_id);
    if (xtest == nullptr || !xtest->present)
        return;
    const auto& modifiers = m_display.modifierMapping();
    if (!modifiers)
        return;
    X11Keymap& keymap = m_display.keymap();
    const auto control =
        modifierKey(modifiers->keys(XCB_MAP_INDEX_CONTROL), XKB_KEY_Control_L, keymap);
    const auto shift = modifierKey(modifiers->keys(XCB_MAP_INDEX_SHIFT), XKB_KEY_Shift_L, keymap);
    const auto v = keyForV(keymap);
    if (!v)
        chord = PasteChord::shiftInsert;
    // Modifiers first, in the order they are pressed; released in reverse.
    std::vector<std::optional<xcb_keycode_t>> keys;
    switch (chord) {
    case PasteChord::controlV:
        keys = {control, v};
        break;
    case PasteChord::controlShiftV:
        keys = {control, shift, v};
        break;
    case PasteChord::shiftInsert:
        keys = {shift, keymap.keycode("INS")};
        break;
    }
    if (std::any_of(keys.begin(), keys.end(), [](const auto& key) { return !key; }))
        return;

    std::vector<xcb_void_cookie_t> cookies;
    const auto fake = [&](std::uint8_t type, xcb_keycode_t code) {
        cookies.push_back(xcb_test_fake_input_checked(connection, type, code, XCB_CURRENT_TIME,
                                                      XCB_WINDOW_NONE, 0, 0, 0));
    };
    // A modifier the user still holds would turn the chord into another one.
    for (const xcb_keycode_t code : heldModifierKeys(connection, *modifiers))
        fake(XCB_KEY_RELEASE, code);
    for (const auto& key : keys)
        fake(XCB_KEY_PRESS, *key);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        fake(XCB_KEY_RELEASE, **key);
    xcb_flush(connection);
    // A refused event is skipped like a missing one, and said once.
    int refused = 0;
    for (const auto cookie : cookies) {
        if (XcbReply<xcb_generic_error_t>(xcb_request_check(connection, cookie)))
            ++refused;
    }
    if (refused > 0)
        logFailure(lcX11, "the X server refused " + std::to_string(refused) + " of " +
                              std::to_string(cookies.size()) + " key events");
}

} // namespace wordlark::x11
