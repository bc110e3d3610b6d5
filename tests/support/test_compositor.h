#pragma once

#include <chrono>
#include <string>

namespace wordlark::test {

// What the test windows ask of a headless compositor, whichever it is.
class TestCompositor {
public:
    virtual ~TestCompositor() = default;

    // The app_id of the window with the keyboard focus; empty when none has it.
    virtual std::string focusedAppId() = 0;
    // Waits until the window with the app_id has the focus; whether it got it in time.
    virtual bool waitForFocus(const std::string& appId,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10)) = 0;
    // The X11 display of the compositor's XWayland; empty without one.
    virtual std::string xDisplay() const { return {}; }
};

} // namespace wordlark::test
