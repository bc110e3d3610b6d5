#include "remote_desktop_keystroke.h"

#include "mutter_remote_desktop.h"

#include <cstdint>
#include <vector>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace wordlark::gnome {

namespace {

struct ChordKeys {
    std::vector<std::uint32_t> modifiers;
    std::uint32_t key;
};

ChordKeys keysOf(PasteChord chord)
{
    switch (chord) {
    case PasteChord::controlShiftV:
        return {{XKB_KEY_Control_L, XKB_KEY_Shift_L}, XKB_KEY_v};
    case PasteChord::shiftInsert:
        return {{XKB_KEY_Shift_L}, XKB_KEY_Insert};
    case PasteChord::controlV:
        break;
    }
    return {{XKB_KEY_Control_L}, XKB_KEY_v};
}

} // namespace

void RemoteDesktopKeystroke::sendPaste(PasteChord chord)
{
    const ChordKeys keys = keysOf(chord);
    // As a real keyboard would: modifiers down, the key, everything released
    // again, in reverse. Once mutter has refused a key no other goes.
    std::size_t pressed = 0;
    for (; pressed < keys.modifiers.size(); ++pressed) {
        if (!m_desktop.sendKeysym(keys.modifiers[pressed], true))
            return;
    }
    if (m_desktop.sendKeysym(keys.key, true))
        m_desktop.sendKeysym(keys.key, false);
    while (pressed > 0)
        m_desktop.sendKeysym(keys.modifiers[--pressed], false);
}

} // namespace wordlark::gnome
