/*
 * Turns key combinations and text into press and release events on a fake input device. The
 * constructor connects to the compositor, compiles a keymap and creates the device, throwing if
 * one of them fails. Both press() and type() look keys up in that keymap, pass the keycodes to
 * sendKey() and finish with one roundtrip.
 */
#include "fake_input_test_keyboard.h"

#include "test_key_finder.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace wordlark::test {

namespace {

// evdev numbers key codes from 0, xkbcommon from 8.
constexpr std::uint32_t evdevOffset = 8;

} // namespace

FakeInputTestKeyboard::FakeInputTestKeyboard()
    : m_display(wayland::WaylandDisplay::connect()), m_keymap(xkb::LayoutKeymap::compile("us"))
{
    if (!m_display)
        throw std::runtime_error("no Wayland display to connect to");
    if (!m_keymap)
        throw std::runtime_error("xkbcommon cannot build a keymap for us");
    std::string failure;
    m_keyboard = wayland::FakeInputKeyboard::create(*m_display, &failure);
    if (!m_keyboard)
        throw std::runtime_error("no fake input: " + failure);
}

FakeInputTestKeyboard::~FakeInputTestKeyboard() = default;

void FakeInputTestKeyboard::press(std::string_view combination)
{
    const auto parsed = TestKeyFinder::parse(combination);
    const TestKeyFinder keys(m_keymap->keymap());
    std::vector<std::uint32_t> modifiers;
    for (const xkb_keysym_t modifier : parsed.modifiers)
        modifiers.push_back(keys.keyFor(modifier).keycode);
    for (const std::uint32_t modifier : modifiers)
        sendKey(modifier, true);
    const auto key = keys.keyFor(parsed.key);
    sendKey(key.keycode, true);
    sendKey(key.keycode, false);
    // Released in reverse: modifiers A and B give A down, B down, key down, key up, B up, A up.
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
        sendKey(*modifier, false);
    m_display->roundtrip();
}

void FakeInputTestKeyboard::type(std::string_view text)
{
    const TestKeyFinder keys(m_keymap->keymap());
    const auto shift = keys.keyFor(XKB_KEY_Shift_L);
    for (const char c : text) {
        const auto key = keys.keyFor(TestKeyFinder::keysymOf(c));
        // Shift is held for this one character, so it cannot alter the next.
        if (key.shifted)
            sendKey(shift.keycode, true);
        sendKey(key.keycode, true);
        sendKey(key.keycode, false);
        if (key.shifted)
            sendKey(shift.keycode, false);
    }
    m_display->roundtrip();
}

void FakeInputTestKeyboard::sendKey(std::uint32_t keycode, bool down)
{
    // Keycode 38 goes out as 30; one below 8 would wrap to a huge unsigned value.
    m_keyboard->key(keycode - evdevOffset, down);
}

} // namespace wordlark::test
