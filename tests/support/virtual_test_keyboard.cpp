#include "virtual_test_keyboard.h"

#include "layout_keymap.h"
#include "virtual_keyboard.h"
#include "wayland_display.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>
#include <xkbcommon/xkbcommon.h>

namespace wordlark::test {

namespace {

// evdev numbers key codes from 0, xkbcommon from 8.
constexpr std::uint32_t evdevOffset = 8;

std::uint32_t modifierKeysym(std::string_view name)
{
    if (name == "Super")
        return XKB_KEY_Super_L;
    if (name == "Alt")
        return XKB_KEY_Alt_L;
    if (name == "Ctrl" || name == "Control")
        return XKB_KEY_Control_L;
    if (name == "Shift")
        return XKB_KEY_Shift_L;
    throw std::invalid_argument("no such modifier: " + std::string(name));
}

} // namespace

VirtualTestKeyboard::VirtualTestKeyboard(const std::string& layouts,
                                         ActiveLayoutReader activeLayout)
    : m_display(wayland::WaylandDisplay::connect()), m_activeLayout(std::move(activeLayout))
{
    if (!m_display)
        throw std::runtime_error("no Wayland display to connect to");
    m_keymap = xkb::LayoutKeymap::compile(layouts);
    if (!m_keymap)
        throw std::runtime_error("xkbcommon cannot build a keymap for " + layouts);
    m_state.reset(xkb_state_new(m_keymap->keymap()));
    std::string failure;
    m_keyboard = wayland::VirtualKeyboard::create(*m_display, m_keymap->text(), &failure);
    if (!m_keyboard)
        throw std::runtime_error("no virtual keyboard: " + failure);
}

VirtualTestKeyboard::~VirtualTestKeyboard() = default;

void VirtualTestKeyboard::press(std::string_view combination)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t plus = combination.find('+', start);
        // A trailing "+" is the key itself ("Ctrl++").
        if (plus == std::string_view::npos || plus + 1 == combination.size()) {
            parts.push_back(combination.substr(start));
            break;
        }
        parts.push_back(combination.substr(start, plus - start));
        start = plus + 1;
    }
    const std::string keyName(parts.back());
    parts.pop_back();
    xkb_keysym_t keysym = xkb_keysym_from_name(keyName.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol)
        keysym = xkb_keysym_from_name(keyName.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (keysym == XKB_KEY_NoSymbol)
        throw std::invalid_argument("no such key: " + keyName);

    const std::uint32_t layout = m_activeLayout ? m_activeLayout() : 0;
    std::vector<std::uint32_t> modifiers;
    for (const auto name : parts)
        modifiers.push_back(keyFor(modifierKeysym(name)).keycode);
    for (const std::uint32_t modifier : modifiers) {
        sendKey(modifier, true);
        sendModifiersIfChanged(layout);
    }
    const Key key = keyFor(keysym);
    sendKey(key.keycode, true);
    sendKey(key.keycode, false);
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
        sendKey(*modifier, false);
        sendModifiersIfChanged(layout);
    }
    m_display->roundtrip();
}

void VirtualTestKeyboard::type(std::string_view text)
{
    const Key shift = keyFor(XKB_KEY_Shift_L);
    std::optional<std::uint32_t> layout;
    for (const char c : text) {
        const xkb_keysym_t keysym =
            c == '\n' ? XKB_KEY_Return : xkb_utf32_to_keysym(static_cast<unsigned char>(c));
        const Key key = keyFor(keysym);
        if (key.shifted) {
            if (!layout)
                layout = m_activeLayout ? m_activeLayout() : 0;
            sendKey(shift.keycode, true);
            sendModifiersIfChanged(*layout);
        }
        sendKey(key.keycode, true);
        sendKey(key.keycode, false);
        if (key.shifted) {
            sendKey(shift.keycode, false);
            sendModifiersIfChanged(*layout);
        }
    }
    m_display->roundtrip();
}

VirtualTestKeyboard::Key VirtualTestKeyboard::keyFor(std::uint32_t keysym) const
{
    const xkb_keycode_t last = xkb_keymap_max_keycode(m_keymap->keymap());
    for (xkb_keycode_t key = xkb_keymap_min_keycode(m_keymap->keymap()); key <= last; ++key) {
        for (xkb_level_index_t level = 0; level < 2; ++level) {
            const xkb_keysym_t* symbols = nullptr;
            if (xkb_keymap_key_get_syms_by_level(m_keymap->keymap(), key, 0, level, &symbols) ==
                    1 &&
                symbols[0] == keysym)
                return Key{key, level == 1};
        }
    }
    char name[64];
    xkb_keysym_get_name(keysym, name, sizeof name);
    throw std::invalid_argument(std::string("no key types ") + name);
}

void VirtualTestKeyboard::sendKey(std::uint32_t keycode, bool down)
{
    m_keyboard->key(keycode - evdevOffset, down);
    xkb_state_update_key(m_state.get(), keycode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    pause();
}

// The compositor does not work the modifiers out from the keys of a virtual
// keyboard: they come in a message of their own.
void VirtualTestKeyboard::sendModifiersIfChanged(std::uint32_t layout)
{
    const std::uint32_t depressed =
        xkb_state_serialize_mods(m_state.get(), XKB_STATE_MODS_DEPRESSED);
    const std::uint32_t latched = xkb_state_serialize_mods(m_state.get(), XKB_STATE_MODS_LATCHED);
    const std::uint32_t locked = xkb_state_serialize_mods(m_state.get(), XKB_STATE_MODS_LOCKED);
    const std::uint32_t all = depressed | latched | locked;
    if (all == m_sentModifiers)
        return;
    m_sentModifiers = all;
    m_keyboard->modifiers(depressed, latched, locked, layout);
    pause();
}

void VirtualTestKeyboard::pause()
{
    m_display->flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void VirtualTestKeyboard::StateReleaser::operator()(xkb_state* state) const
{
    xkb_state_unref(state);
}

} // namespace wordlark::test
