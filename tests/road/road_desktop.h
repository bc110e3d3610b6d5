#pragma once

#include "road_case.h"
#include "wayland_target_window.h"
#include "wordlark_program.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wordlark::test {

// A keyboard of the desktop's seat, for the test to type with.
class RoadKeyboard {
public:
    virtual ~RoadKeyboard() = default;
    // A combination such as "Super+Alt+p", or one key: "Return".
    virtual void press(std::string_view combination) = 0;
    virtual void type(std::string_view text) = 0;
};

// Where a desktop's road differs from the others'.
struct RoadQuirks {
    // The back-end the start-up log names, and the ways it types and knows
    // windows: "platform: kwin (...; keys: kwin fake input, windows: kwin
    // script)".
    std::string backend;
    std::string keysAndWindows;
    // What the hot key's registration logs at start.
    std::string hotKeyLine;
    // Whether Wordlark learns that a window closed (mutter tells nothing).
    bool closedWindowsAreTold = true;
    // Whether Wordlark knows a window's app_id; where it does not, it pastes
    // Shift+Insert into a window of unknown class.
    bool windowClassesAreKnown = true;
    // Whether the panel switches to a Latin layout (GNOME offers no way).
    bool switchesLayouts = true;
    // Why the clipboard is not given back after a paste; empty where the
    // compositor offers data-control and it is.
    std::string clipboardNotGivenBack = {};
    // The desktop's own rows of the road table.
    std::vector<RoadCase> ownCases = {};
};

// The desktop the test program's main started (sway, KWin or mutter), as
// the road test drives it. Each desktop's road program links one.
class RoadDesktop {
public:
    using Toolkit = WaylandTargetWindow::Toolkit;

    virtual ~RoadDesktop() = default;
    virtual const RoadQuirks& quirks() const = 0;

    // Readies the desktop for the program before it starts, as its user
    // would (sway binds the hot key to the program's --open).
    virtual bool prepare(const WordlarkProgram& program) = 0;
    // A keyboard with these layouts, whose first one types the text.
    virtual std::unique_ptr<RoadKeyboard> keyboard(const std::string& layouts) = 0;
    // A native window under the desktop, which has the keyboard on return.
    virtual std::unique_ptr<WaylandTargetWindow> window(Toolkit toolkit,
                                                        const std::string& appId) = 0;

    // Does what opens the panel on this desktop: the hot key, or the
    // `wordlark --open` GNOME's custom shortcut runs.
    virtual bool pressHotKey(RoadKeyboard& keyboard, const WordlarkProgram& program) = 0;
    // Waits until the panel has taken the keyboard from `front`, the window
    // that had it.
    virtual bool waitForPanel(const WaylandTargetWindow& front) = 0;
    // Whether the panel holds the keyboard now, rather than these windows.
    virtual bool panelHasKeyboard(const std::vector<const WaylandTargetWindow*>& windows) = 0;
    virtual bool waitForKeyboard(const WaylandTargetWindow& window) = 0;
    // Returns once Wordlark can have heard that the window closed.
    virtual bool waitUntilClosed(const WaylandTargetWindow& window) = 0;
    // Which window has the keyboard, for a failure's message.
    virtual std::string keyboardHolder() = 0;

    // The active keyboard layout, and switching it, where the panel does.
    virtual std::optional<std::uint32_t> activeLayout() = 0;
    virtual bool switchLayout(std::uint32_t layout) = 0;
};

// The desktop of this test program.
RoadDesktop& roadDesktop();

// A Wordlark with its own home and the road's prompt, started on the
// desktop under test, and a keyboard to type with.
class Road {
public:
    explicit Road(const std::string& layouts = "us");

    // Opens the panel as the desktop's user does; whether it took the
    // keyboard from `front`.
    bool openPanel(const WaylandTargetWindow& front);

    WordlarkProgram program;
    std::unique_ptr<RoadKeyboard> keyboard;
    bool started = false;
};

} // namespace wordlark::test
