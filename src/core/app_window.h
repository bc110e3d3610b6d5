#pragma once

#include <cstdint>
#include <functional>

namespace wordlark {

// One of Wordlark's own windows as the application's rules use it; the user
// interface implements it. Windows are hidden and shown again, never rebuilt.
class AppWindow {
public:
    AppWindow() = default;
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;
    virtual ~AppWindow() = default;

    // Centres the window on the screen that holds the mouse pointer.
    virtual void centreOnPointerScreen() = 0;
    // Shows it in front of every other window and asks for the keyboard.
    virtual void bringToFront() = 0;
    virtual void hide() = 0;
    // The desktop's id of the window (on X11 the window's XID); 0 before it
    // exists.
    virtual std::uint64_t windowId() = 0;
    // Called whenever the window may have gained or lost the keyboard: when
    // the toolkit says so, and once a moment after bringToFront(), for window
    // managers that never hand it over and toolkits that miss the change.
    virtual void setOnKeyboardChange(std::function<void()> onChange) = 0;
};

} // namespace wordlark
