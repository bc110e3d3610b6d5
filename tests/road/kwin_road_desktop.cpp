// The road under a headless KWin: the shortcut registered through the
// desktop portal and pressed on KWin's fake input; KWin tells which window is
// active, and switches its layouts ("us,ru", set by the test program's main)
// over D-Bus.

#include "fake_input_test_keyboard.h"
#include "kde_test_main.h"
#include "road_desktop.h"

#include <chrono>
#include <thread>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;

// KWin types the keys with its own active layout.
class KwinKeyboard final : public RoadKeyboard {
public:
    void press(std::string_view combination) override { m_keyboard.press(combination); }
    void type(std::string_view text) override { m_keyboard.type(text); }

private:
    FakeInputTestKeyboard m_keyboard;
};

class KwinRoadDesktop final : public RoadDesktop {
public:
    const RoadQuirks& quirks() const override { return m_quirks; }

    bool prepare(const WordlarkProgram&) override { return true; }
    std::unique_ptr<RoadKeyboard> keyboard(const std::string&) override
    {
        return std::make_unique<KwinKeyboard>();
    }
    std::unique_ptr<WaylandTargetWindow> window(Toolkit toolkit, const std::string& appId) override
    {
        return std::make_unique<WaylandTargetWindow>(testKwin(), toolkit, appId);
    }
    bool pressHotKey(RoadKeyboard& keyboard, const WordlarkProgram&) override
    {
        keyboard.press("Super+Alt+p");
        return true;
    }
    bool waitForPanel(const WaylandTargetWindow&) override
    {
        return testKwin().waitForFocus(panelAppId);
    }
    bool panelHasKeyboard(const std::vector<const WaylandTargetWindow*>&) override
    {
        return testKwin().focusedAppId() == panelAppId;
    }
    bool waitForKeyboard(const WaylandTargetWindow& window) override
    {
        return testKwin().waitForFocus(window.appId());
    }
    bool waitUntilClosed(const WaylandTargetWindow& window) override
    {
        if (!testKwin().waitUntilClosed(window.appId()))
            return false;
        // KWin tells Wordlark over the session bus, which keys typed at
        // once through KWin's own connection could overtake; a user takes
        // longer than this between closing a window and pressing Return.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return true;
    }
    std::string keyboardHolder() override { return "active: " + testKwin().focusedAppId(); }
    std::optional<std::uint32_t> activeLayout() override { return testKwin().activeLayout(); }
    bool switchLayout(std::uint32_t layout) override { return testKwin().setLayout(layout); }

private:
    const RoadQuirks m_quirks{
        .backend = "kwin",
        .keysAndWindows = "keys: kwin fake input, windows: kwin script",
        .hotKeyLine = "register shortcut: Super + Alt + P",
    };
};

} // namespace

RoadDesktop& roadDesktop()
{
    static KwinRoadDesktop desktop;
    return desktop;
}

} // namespace wordlark::test
