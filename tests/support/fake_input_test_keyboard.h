#pragma once

#include "fake_input_keyboard.h"
#include "layout_keymap.h"
#include "wayland_display.h"

#include <memory>
#include <string_view>

namespace wordlark::test {

// The test's keyboard under KWin: keys sent through KWin's fake input on a
// Wayland connection of its own ($WAYLAND_DISPLAY), which KWin grants only to
// programs a launcher entry names (KwinSession::Options::fakeInputPrograms).
// KWin types them with its active layout; the keys are found on "us", so
// text comes out as written while that layout is active. Each call returns
// once KWin has handled its events.
class FakeInputTestKeyboard {
public:
    FakeInputTestKeyboard();
    ~FakeInputTestKeyboard();
    FakeInputTestKeyboard(const FakeInputTestKeyboard&) = delete;
    FakeInputTestKeyboard& operator=(const FakeInputTestKeyboard&) = delete;

    // Presses and releases a combination such as "Ctrl+Alt+w" or "Return".
    void press(std::string_view combination);
    // Types plain ASCII text (a line feed is Return).
    void type(std::string_view text);

private:
    void sendKey(std::uint32_t keycode, bool down);

    // Declared in the order of creation, so that they go in reverse.
    std::unique_ptr<wayland::WaylandDisplay> m_display;
    std::unique_ptr<xkb::LayoutKeymap> m_keymap;
    std::unique_ptr<wayland::FakeInputKeyboard> m_keyboard;
};

} // namespace wordlark::test
