#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct zwp_virtual_keyboard_v1;

namespace wordlark::wayland {

class WaylandDisplay;

// A keyboard of the compositor's seat for as long as the object lives
// (zwp_virtual_keyboard_v1), with the keymap it was made with. Keys are evdev
// codes; the compositor learns the modifiers only from modifiers().
class VirtualKeyboard {
public:
    // None when the compositor offers no virtual keyboard or the keymap file
    // cannot be written; the reason is in `failure` when one is given.
    static std::unique_ptr<VirtualKeyboard>
    create(WaylandDisplay& display, const std::string& keymapText, std::string* failure = nullptr);
    ~VirtualKeyboard();
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    void key(std::uint32_t evdevCode, bool pressed);
    void modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                   std::uint32_t group);

private:
    explicit VirtualKeyboard(zwp_virtual_keyboard_v1* keyboard);

    std::unique_ptr<zwp_virtual_keyboard_v1, void (*)(zwp_virtual_keyboard_v1*)> m_keyboard;
};

} // namespace wordlark::wayland
