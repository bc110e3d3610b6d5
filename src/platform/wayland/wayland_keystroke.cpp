#include "wayland_keystroke.h"

#include "virtual_keyboard.h"
#include "wayland_display.h"

#include <linux/input-event-codes.h>
#include <vector>

namespace wordlark::wayland {

namespace {

// Only the keys of the chords. Every program the keys go to compiles the
// keyboard's keymap when the keys start coming from another keyboard, at
// each paste: a full layout would cost it a millisecond or more each time.
constexpr const char* chordKeymap = R"(xkb_keymap {
xkb_keycodes "wordlark" {
    minimum = 8;
    maximum = 255;
    <LCTL> = 37;
    <LFSH> = 50;
    <AB04> = 55;
    <INS> = 118;
};
xkb_types "wordlark" {
    type "ONE_LEVEL" {
        modifiers = none;
        level_name[Level1] = "Any";
    };
    type "ALPHABETIC" {
        modifiers = Shift+Lock;
        map[Shift] = Level2;
        map[Lock] = Level2;
        level_name[Level1] = "Base";
        level_name[Level2] = "Caps";
    };
};
xkb_compatibility "wordlark" {
    interpret Any+AnyOf(all) {
        action = SetMods(modifiers=modMapMods,clearLocks);
    };
};
xkb_symbols "wordlark" {
    key <LCTL> { [ Control_L ] };
    key <LFSH> { [ Shift_L ] };
    key <AB04> { type = "ALPHABETIC", [ v, V ] };
    key <INS> { [ Insert ] };
    modifier_map Control { <LCTL> };
    modifier_map Shift { <LFSH> };
};
};
)";

struct ChordKeys {
    std::vector<std::uint32_t> modifierCodes;
    std::vector<const char*> modifierNames;
    std::uint32_t key;
};

ChordKeys keysOf(PasteChord chord)
{
    switch (chord) {
    case PasteChord::controlShiftV:
        return {{KEY_LEFTCTRL, KEY_LEFTSHIFT}, {XKB_MOD_NAME_CTRL, XKB_MOD_NAME_SHIFT}, KEY_V};
    case PasteChord::shiftInsert:
        return {{KEY_LEFTSHIFT}, {XKB_MOD_NAME_SHIFT}, KEY_INSERT};
    case PasteChord::controlV:
        break;
    }
    return {{KEY_LEFTCTRL}, {XKB_MOD_NAME_CTRL}, KEY_V};
}

} // namespace

WaylandKeystroke::WaylandKeystroke(WaylandDisplay& display)
    : m_display(display), m_keymap(xkb::LayoutKeymap::fromText(chordKeymap))
{
    if (m_keymap)
        m_keyboard = VirtualKeyboard::create(display, m_keymap->text());
}

WaylandKeystroke::~WaylandKeystroke() = default;

void WaylandKeystroke::sendPaste(PasteChord chord)
{
    if (!m_keyboard)
        return;
    const ChordKeys keys = keysOf(chord);
    std::uint32_t mask = 0;
    for (const char* name : keys.modifierNames)
        mask |= m_keymap->modifierMask(name);
    // As a real keyboard would: modifier keys down, their state, the key, and
    // everything released again.
    for (const std::uint32_t code : keys.modifierCodes)
        sendKey(code, true);
    sendModifiers(mask);
    sendKey(keys.key, true);
    sendKey(keys.key, false);
    for (const std::uint32_t code : keys.modifierCodes)
        sendKey(code, false);
    sendModifiers(0);
    m_display.flush();
}

void WaylandKeystroke::sendKey(std::uint32_t evdevCode, bool pressed)
{
    m_keyboard->key(evdevCode, pressed);
}

void WaylandKeystroke::sendModifiers(std::uint32_t depressed)
{
    m_keyboard->modifiers(depressed, 0, 0, 0);
}

} // namespace wordlark::wayland
