#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace wordlark::wayland {

class WaylandDisplay;

// Keys typed through KWin's fake input (org_kde_kwin_fake_input). KWin runs
// them through its own keyboard: its keymap and active layout decide what a
// key types, and it works the modifiers out from the keys held.
class FakeInputKeyboard {
public:
    // None when KWin does not offer fake input to this program; the reason
    // is in `failure` when one is given.
    static std::unique_ptr<FakeInputKeyboard> create(WaylandDisplay& display,
                                                     std::string* failure = nullptr);
    FakeInputKeyboard(const FakeInputKeyboard&) = delete;
    FakeInputKeyboard& operator=(const FakeInputKeyboard&) = delete;

    // Keys are evdev codes.
    void key(std::uint32_t evdevCode, bool pressed);

private:
    explicit FakeInputKeyboard(WaylandDisplay& display);

    WaylandDisplay& m_display;
};

} // namespace wordlark::wayland
