// The road under a headless mutter: `wordlark --open`, as a GNOME custom
// shortcut runs it, and keys typed through mutter's remote desktop service.
// Mutter tells no client which window has the keyboard: the target windows
// say so themselves. The test mutter's session runs no accessibility bus
// unless a test starts one.

#include "mutter_test_main.h"
#include "road_desktop.h"
#include "wait_until.h"

#include <algorithm>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;

// The seat's one keyboard, which mutter types with its own layout.
class MutterKeyboard final : public RoadKeyboard {
public:
    void press(std::string_view combination) override { testKeyboard().press(combination); }
    void type(std::string_view text) override { testKeyboard().type(text); }
};

class MutterRoadDesktop final : public RoadDesktop {
public:
    const RoadQuirks& quirks() const override { return m_quirks; }

    bool prepare(const WordlarkProgram&) override { return true; }
    std::unique_ptr<RoadKeyboard> keyboard(const std::string&) override
    {
        return std::make_unique<MutterKeyboard>();
    }
    std::unique_ptr<WaylandTargetWindow> window(Toolkit toolkit, const std::string& appId) override
    {
        return std::make_unique<WaylandTargetWindow>(testMutter(), toolkit, appId);
    }
    bool pressHotKey(RoadKeyboard&, const WordlarkProgram& program) override
    {
        return program.run({"--open"}).exitCode == 0;
    }
    // The window that had the keyboard is the only other one that could have
    // lost it.
    bool waitForPanel(const WaylandTargetWindow& front) override
    {
        return waitUntil([&] { return !front.hasKeyboard(); });
    }
    bool panelHasKeyboard(const std::vector<const WaylandTargetWindow*>& windows) override
    {
        return std::none_of(windows.begin(), windows.end(), [](const WaylandTargetWindow* window) {
            return window->hasKeyboard();
        });
    }
    bool waitForKeyboard(const WaylandTargetWindow& window) override
    {
        return window.waitForKeyboard();
    }
    // Mutter tells nothing of closed windows.
    bool waitUntilClosed(const WaylandTargetWindow&) override { return false; }
    std::string keyboardHolder() override { return "mutter tells no client who has the keyboard"; }
    std::optional<std::uint32_t> activeLayout() override { return std::nullopt; }
    bool switchLayout(std::uint32_t) override { return false; }

private:
    const RoadQuirks m_quirks{
        .backend = "gnome",
        .keysAndWindows = "keys: mutter remote desktop, windows: mutter previous window",
        .hotKeyLine = "register shortcut failed: Super + Alt + P (not a GNOME shortcut yet: Add "
                      "to GNOME in the settings, or wordlark --bind-gnome-shortcut)",
        // Mutter tells nothing of closed windows: the paste goes to the
        // window it brings forward.
        .closedWindowsAreTold = false,
        .windowClassesAreKnown = false,
        .switchesLayouts = false,
        .clipboardNotGivenBack = "GNOME lets only the program that has the keyboard set the "
                                 "clipboard: Wordlark cannot give it back after pasting.",
        .ownCases =
            {
                // Mutter tells no window's app_id: Shift+Insert with the text
                // in the clipboard and the primary selection pastes in the
                // terminal (which reads the selection) as in the fields (which
                // read the clipboard).
                RoadCase{.name = "GnomeTerminalTarget",
                         .toolkit = Toolkit::gnomeTerminal,
                         .typed = "greeting",
                         .keys = {"Return"},
                         .expectedText = roadPromptText,
                         .logLines = {"show command panel", "run command: greeting",
                                      "run succeeded: greeting",
                                      "paste keys sent: Shift+Insert to a window of unknown "
                                      "class"}},
            },
    };
};

} // namespace

RoadDesktop& roadDesktop()
{
    static MutterRoadDesktop desktop;
    return desktop;
}

} // namespace wordlark::test
