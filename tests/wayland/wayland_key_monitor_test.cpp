// Key presses in one of the program's own windows under sway, as the
// shortcut recorder sees them: each once, with its key position, its
// modifiers and the text of the key alone.

#include "key_down_event.h"
#include "sway_session.h"
#include "virtual_test_keyboard.h"
#include "wayland_key_monitor.h"
#include "wayland_test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRasterWindow>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace wordlark::wayland {
namespace {

// Runs the event loop until the condition holds or two seconds pass.
bool spinUntil(const std::function<bool()>& condition, int milliseconds = 2000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

TEST(WaylandKeyMonitorTest, EachPressInOurWindowIsSeenOnceWithItsPositionAndModifiers)
{
    // First: headless sway has no keyboard of its own, and a window shown
    // before there is one is never given it.
    test::VirtualTestKeyboard keyboard;
    const std::string appId = "wordlark.monitor";
    QGuiApplication::setDesktopFileName(QString::fromStdString(appId));
    QRasterWindow window;
    window.resize(300, 120);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return test::testSway().focusedAppId() == appId; }));
    ASSERT_TRUE(spinUntil([&] { return QGuiApplication::focusWindow() == &window; }));

    WaylandKeyMonitor monitor;
    std::vector<KeyDownEvent> seen;
    const Subscription subscription = monitor.addLocalMonitor([&](const KeyDownEvent& press) {
        seen.push_back(press);
        return true;
    });

    struct Case {
        const char* combination;
        std::uint16_t keyCode;
        std::uint32_t flags;
        std::optional<std::string> text;
    };
    for (const Case& row : {
             Case{"Super+Alt+p", 0x23, ModifierFlag::command | ModifierFlag::option, "p"},
             Case{"Ctrl+Shift+F1", 0x7A, ModifierFlag::control | ModifierFlag::shift, std::nullopt},
             Case{"Escape", 0x35, 0, std::nullopt},
             Case{"x", 0x07, 0, "x"},
             Case{"Shift+3", 0x14, ModifierFlag::shift, "3"},
         }) {
        SCOPED_TRACE(row.combination);
        seen.clear();
        keyboard.press(row.combination);
        ASSERT_TRUE(spinUntil([&] { return !seen.empty(); }));
        // A press handed on to the window's widgets is not seen again.
        spinUntil([] { return false; }, 50);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].keyCode, row.keyCode);
        EXPECT_EQ(seen[0].modifierFlags, row.flags);
        EXPECT_EQ(seen[0].charactersIgnoringModifiers, row.text);
    }
}

} // namespace
} // namespace wordlark::wayland
