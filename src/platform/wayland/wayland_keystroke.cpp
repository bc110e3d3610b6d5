#include "wayland_keystroke.h"

#include "app_logger.h"
#include "posix_handles.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wayland_display.h"

#include <chrono>
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace wordlark::wayland {

namespace {

// The compositor maps the keymap from a file; memfd keeps it off the disk.
FileDescriptor keymapFile(const std::string& text)
{
    FileDescriptor file(::memfd_create("wordlark-keymap", MFD_CLOEXEC));
    if (!file.valid())
        return file;
    // The reader expects the terminating NUL inside the size it is given.
    const char* data = text.c_str();
    std::size_t left = text.size() + 1;
    while (left > 0) {
        const ssize_t written = ::write(file.get(), data, left);
        if (written <= 0)
            return FileDescriptor();
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return file;
}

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

std::uint32_t milliseconds()
{
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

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
    : m_display(display), m_keymap(xkb::LayoutKeymap::fromText(chordKeymap)),
      m_keyboard(nullptr, zwp_virtual_keyboard_v1_destroy)
{
    if (display.virtualKeyboardManager() == nullptr || display.seat() == nullptr || !m_keymap)
        return;
    const std::string text = m_keymap->text();
    const FileDescriptor file = keymapFile(text);
    if (!file.valid()) {
        AppLogger::shared().log("virtual keyboard unavailable: keymap file not written");
        return;
    }
    m_keyboard.reset(zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
        display.virtualKeyboardManager(), display.seat()));
    zwp_virtual_keyboard_v1_keymap(m_keyboard.get(), WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, file.get(),
                                   static_cast<std::uint32_t>(text.size() + 1));
    // The compositor has read the keymap before the first key can arrive.
    display.roundtrip();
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
    zwp_virtual_keyboard_v1_key(m_keyboard.get(), milliseconds(), evdevCode,
                                pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                        : WL_KEYBOARD_KEY_STATE_RELEASED);
}

void WaylandKeystroke::sendModifiers(std::uint32_t depressed)
{
    zwp_virtual_keyboard_v1_modifiers(m_keyboard.get(), depressed, 0, 0, 0);
}

} // namespace wordlark::wayland
