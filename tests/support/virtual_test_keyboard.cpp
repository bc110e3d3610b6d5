/*
 * Plays key presses through a virtual Wayland keyboard, with an xkbcommon state kept beside it to
 * work out the modifiers. Both public calls look their keys up in the shared keymap, send each key
 * down and up, and finish with a roundtrip. Key events go to the compositor and into the local
 * state together, and the modifier message is then derived from that state, so a modifier key has
 * to be sent before its modifiers are.
 */
#include "virtual_test_keyboard.h"

#include "layout_keymap.h"
#include "test_key_finder.h"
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

} // namespace

// Each step needs the one before: the state and the virtual keyboard are both built from the
// compiled keymap, so the compositor and the local state read key codes alike.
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
    const auto parsed = TestKeyFinder::parse(combination);
    const TestKeyFinder keys(m_keymap->keymap());
    // Read once, before the first key goes out, so that all modifier messages of the combination
    // carry the same layout.
    const std::uint32_t layout = m_activeLayout ? m_activeLayout() : 0;
    std::vector<std::uint32_t> modifiers;
    for (const xkb_keysym_t modifier : parsed.modifiers)
        modifiers.push_back(keys.keyFor(modifier).keycode);
    // For "Super+Alt+p" the order is Super down, Alt down, p down and up, Alt up, Super up.
    for (const std::uint32_t modifier : modifiers) {
        sendKey(modifier, true);
        sendModifiersIfChanged(layout);
    }
    const auto key = keys.keyFor(parsed.key);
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
    const TestKeyFinder keys(m_keymap->keymap());
    const auto shift = keys.keyFor(XKB_KEY_Shift_L);
    // Stays empty until the first shifted character: "ab" never asks for the layout, "aBC" asks
    // once.
    std::optional<std::uint32_t> layout;
    for (const char c : text) {
        const auto key = keys.keyFor(TestKeyFinder::keysymOf(c));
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

void VirtualTestKeyboard::sendKey(std::uint32_t keycode, bool down)
{
    // The code is unsigned and must be at least 8; xkbcommon's 50, for example, goes out as 50 - 8
    // = 42.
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
    // Compares modifiers only: a new layout alone sends nothing.
    if (all == m_sentModifiers)
        return;
    m_sentModifiers = all;
    m_keyboard->modifiers(depressed, latched, locked, layout);
    pause();
}

void VirtualTestKeyboard::pause()
{
    // Without the flush the request could sit in the client's buffer during the sleep, and keys
    // would arrive in a bunch.
    m_display->flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void VirtualTestKeyboard::StateReleaser::operator()(xkb_state* state) const
{
    xkb_state_unref(state);
}

} // namespace wordlark::test
