#include "virtual_test_keyboard.h"

#include "layout_keymap.h"
#include "posix_handles.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <sys/mman.h>
#include <thread>
#include <vector>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace wordlark::test {

namespace {

// evdev numbers key codes from 0, xkbcommon from 8.
constexpr std::uint32_t evdevOffset = 8;

struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
};

void announceGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                    std::uint32_t)
{
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr)
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        globals->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

void removeGlobal(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener{announceGlobal, removeGlobal};

std::uint32_t milliseconds()
{
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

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
    : m_activeLayout(std::move(activeLayout))
{
    m_display.reset(wl_display_connect(nullptr));
    if (!m_display)
        throw std::runtime_error("no Wayland display to connect to");
    Globals globals;
    wl_registry* registry = wl_display_get_registry(m_display.get());
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(m_display.get());
    wl_registry_destroy(registry);
    m_seat.reset(globals.seat);
    m_manager.reset(globals.manager);
    if (!m_seat || !m_manager)
        throw std::runtime_error("the compositor offers no seat or no virtual keyboard");

    m_keymap = xkb::LayoutKeymap::compile(layouts);
    if (!m_keymap)
        throw std::runtime_error("xkbcommon cannot build a keymap for " + layouts);
    m_state.reset(xkb_state_new(m_keymap->keymap()));

    // The compositor maps the keymap from a file: a memory file with the
    // text and its final NUL.
    const std::string text = m_keymap->text();
    const std::size_t size = text.size() + 1;
    const FileDescriptor file(::memfd_create("wordlark-test-keymap", MFD_CLOEXEC));
    if (!file.valid() || ::write(file.get(), text.c_str(), size) != static_cast<ssize_t>(size))
        throw std::runtime_error("cannot write the keymap for the compositor");
    m_keyboard.reset(
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_manager.get(), m_seat.get()));
    zwp_virtual_keyboard_v1_keymap(m_keyboard.get(), WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, file.get(),
                                   static_cast<std::uint32_t>(size));
    if (wl_display_roundtrip(m_display.get()) < 0)
        throw std::runtime_error("the compositor refused the virtual keyboard");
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
    wl_display_roundtrip(m_display.get());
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
    wl_display_roundtrip(m_display.get());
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
    zwp_virtual_keyboard_v1_key(m_keyboard.get(), milliseconds(), keycode - evdevOffset,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED
                                     : WL_KEYBOARD_KEY_STATE_RELEASED);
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
    zwp_virtual_keyboard_v1_modifiers(m_keyboard.get(), depressed, latched, locked, layout);
    pause();
}

void VirtualTestKeyboard::pause()
{
    wl_display_flush(m_display.get());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void VirtualTestKeyboard::Releaser::operator()(wl_display* display) const
{
    wl_display_disconnect(display);
}

void VirtualTestKeyboard::Releaser::operator()(wl_seat* seat) const
{
    wl_seat_destroy(seat);
}

void VirtualTestKeyboard::Releaser::operator()(zwp_virtual_keyboard_manager_v1* manager) const
{
    zwp_virtual_keyboard_manager_v1_destroy(manager);
}

void VirtualTestKeyboard::Releaser::operator()(zwp_virtual_keyboard_v1* keyboard) const
{
    zwp_virtual_keyboard_v1_destroy(keyboard);
}

void VirtualTestKeyboard::Releaser::operator()(xkb_state* state) const
{
    xkb_state_unref(state);
}

} // namespace wordlark::test
