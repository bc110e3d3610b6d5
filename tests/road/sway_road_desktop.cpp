// The road under a headless sway: `wordlark --open` bound in sway as the
// README says and pressed on a virtual keyboard; sway tells which window has
// the focus, and switches layouts through its IPC.

#include "road_desktop.h"
#include "virtual_test_keyboard.h"
#include "wait_until.h"
#include "wayland_test_main.h"

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;

class SwayKeyboard final : public RoadKeyboard {
public:
    // The callback looks the layout up in sway each time it is called, so it follows a switch made
    // after the keyboard was created. When sway reports no layout it gives 0, the first one.
    explicit SwayKeyboard(const std::string& layouts)
        : m_keyboard(layouts, [] { return testSway().activeLayout().value_or(0); })
    {
    }
    void press(std::string_view combination) override { m_keyboard.press(combination); }
    void type(std::string_view text) override { m_keyboard.type(text); }

private:
    VirtualTestKeyboard m_keyboard;
};

// Sway names the focused window by its app_id, so the focus questions are answered by comparing
// that with panelAppId or a window's own app_id. Nothing has to be inferred from the target
// windows, as it must be under mutter.
class SwayRoadDesktop final : public RoadDesktop {
public:
    const RoadQuirks& quirks() const override { return m_quirks; }

    // The socket lives in the program's own runtime folder.
    bool prepare(const WordlarkProgram& program) override
    {
        // bindcode names the key by its keycode, so the hot key stays on the same physical key
        // whichever layout is active. It has to remain the combination that pressHotKey() presses.
        // The command runs in sway's environment, hence the env prefix: without it --open would
        // look for the socket in sway's runtime folder.
        const bool bound = testSway().runCommand(
            "bindcode Mod4+Mod1+33 exec env XDG_RUNTIME_DIR=" + program.runtimeFolder().string() +
            " " + WordlarkProgram::path() + " --open");
        // The rule acts on windows as they appear, so it is set before the program can open its
        // panel. A tiled panel would take its room from the target window and resize it.
        const bool floating = testSway().runCommand(
            "for_window [app_id=\"" + std::string(panelAppId) + "\"] floating enable");
        return bound && floating;
    }
    std::unique_ptr<RoadKeyboard> keyboard(const std::string& layouts) override
    {
        return std::make_unique<SwayKeyboard>(layouts);
    }
    std::unique_ptr<WaylandTargetWindow> window(Toolkit toolkit, const std::string& appId) override
    {
        return std::make_unique<WaylandTargetWindow>(testSway(), toolkit, appId);
    }
    bool pressHotKey(RoadKeyboard& keyboard, const WordlarkProgram&) override
    {
        // A key press brings no answer, so the true below says only that the keys were sent.
        // Whether the panel opened shows in waitForPanel(), which Road::openPanel() calls next.
        keyboard.press("Super+Alt+p");
        return true;
    }
    bool waitForPanel(const WaylandTargetWindow&) override
    {
        return testSway().waitForFocus(panelAppId);
    }
    bool panelHasKeyboard(const std::vector<const WaylandTargetWindow*>&) override
    {
        // Takes the focus as it is at this moment, without waiting; a test that has just caused a
        // change waits for it first.
        return testSway().focusedAppId() == panelAppId;
    }
    bool waitForKeyboard(const WaylandTargetWindow& window) override
    {
        // The match is by app_id alone: windows open at the same time need different ones, and
        // none may use panelAppId.
        return testSway().waitForFocus(window.appId());
    }
    // Sway reports the closing on Wordlark's own connection, ahead of any
    // key typed afterwards.
    bool waitUntilClosed(const WaylandTargetWindow&) override { return true; }
    std::string keyboardHolder() override { return "focused: " + testSway().focusedAppId(); }
    std::optional<std::uint32_t> activeLayout() override { return testSway().activeLayout(); }
    bool switchLayout(std::uint32_t layout) override
    {
        // Sway counts layouts from 0, so with the layouts "us,de" a call with 1 selects "de".
        // type:keyboard addresses every keyboard of the seat, the virtual one included.
        return testSway().runCommand("input type:keyboard xkb_switch_layout " +
                                     std::to_string(layout));
    }

private:
    // Fields not named here keep the defaults of RoadQuirks: closed windows are told, window
    // classes are known, layouts are switched, and the empty clipboardNotGivenBack means that the
    // clipboard is given back after a paste.
    const RoadQuirks m_quirks{
        .backend = "wlroots",
        .keysAndWindows = "keys: virtual keyboard, windows: foreign-toplevel",
        .hotKeyLine =
            "register shortcut failed: Super + Alt + P (global keys are set in the compositor)",
        .ownCases =
            {
                RoadCase{.name = "QtOnXwaylandTarget",
                         .toolkit = Toolkit::qtOnXwayland,
                         .typed = "greeting",
                         .keys = {"Return"},
                         .expectedText = roadPromptText,
                         .logLines = {"show command panel", "run command: greeting",
                                      "run succeeded: greeting"}},
                // A terminal gets the terminal chord (Ctrl+Shift+V), not ^V.
                RoadCase{.name = "AlacrittyTarget",
                         .toolkit = Toolkit::alacritty,
                         .typed = "greeting",
                         .keys = {"Return"},
                         .expectedText = roadPromptText,
                         .logLines = {"show command panel", "run command: greeting",
                                      "run succeeded: greeting",
                                      "paste keys sent: Ctrl+Shift+V to Alacritty"}},
                // Sway's own terminal, out of the box.
                RoadCase{.name = "FootTarget",
                         .toolkit = Toolkit::foot,
                         .typed = "greeting",
                         .keys = {"Return"},
                         .expectedText = roadPromptText,
                         .logLines = {"show command panel", "run command: greeting",
                                      "run succeeded: greeting",
                                      "paste keys sent: Ctrl+Shift+V to foot"}},
            },
    };
};

} // namespace

RoadDesktop& roadDesktop()
{
    // Built on the first call and shared by all later ones, so m_quirks and the rows in it stay
    // valid until the program exits.
    static SwayRoadDesktop desktop;
    return desktop;
}

} // namespace wordlark::test
