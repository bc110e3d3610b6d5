#pragma once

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
    // Shows it in front of every other window, holding the keyboard.
    virtual void bringToFront() = 0;
    virtual void hide() = 0;
};

} // namespace wordlark
