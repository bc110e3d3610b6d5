// Pasting through mutter's remote desktop service, under a real headless
// mutter: the keystroke contract (each chord pastes once, exactly, into
// native Qt and GTK windows and leaves no modifier held); keys asked for
// before mutter has started the session go once it has, in order; without
// the service, or once mutter ends the session, Wordlark may not type and
// says why. Nothing waits for mutter: the tests turn the event loop while
// they wait.

#include "event_loop.h"
#include "fake_platform.h"
#include "keystroke_contract.h"
#include "mutter_remote_desktop.h"
#include "mutter_test_main.h"
#include "platform.h"
#include "private_session_bus.h"
#include "remote_desktop_accessibility.h"
#include "remote_desktop_keystroke.h"
#include "sway_session.h"
#include "wayland_target_window.h"

#include <QDBusConnection>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;

// One session of mutter's remote desktop service; the test types through a
// session of its own, the seat's keyboard.
struct RemoteDesktopKeystrokeTraits {
    static std::vector<Toolkit> toolkits() { return {Toolkit::qt, Toolkit::gtk}; }
    bool ready() { return desktop.isStarted(); }
    KeystrokePort& port() { return keystroke; }
    std::unique_ptr<WaylandTargetWindow> openTarget(Toolkit toolkit)
    {
        return std::make_unique<WaylandTargetWindow>(
            testMutter(), toolkit, std::string("wordlark.target.") + toolkitName(toolkit));
    }
    void type(std::string_view text) { testKeyboard().type(text); }
    void press(std::string_view combination) { testKeyboard().press(combination); }

    gnome::MutterRemoteDesktop desktop;
    gnome::RemoteDesktopKeystroke keystroke{desktop};
};

INSTANTIATE_TYPED_TEST_SUITE_P(Mutter, KeystrokeContract, RemoteDesktopKeystrokeTraits);

// Keys asked for at once, while mutter is still creating and starting the
// session, and more right after it has started: all arrive, in the order
// asked for, none twice, with no modifier left down.
TEST(RemoteDesktopKeystrokeRunTest, KeysAskedForBeforeTheSessionRunsGoInOrder)
{
    WaylandTargetWindow target(testMutter(), Toolkit::gtk, "wordlark.target.early");
    testKeyboard().type("ab");
    testKeyboard().press("Ctrl+a");
    testKeyboard().press("Ctrl+c");
    testKeyboard().press("End");
    ASSERT_TRUE(waitUntil([&] { return target.text() == "ab"; })) << target.text();

    gnome::MutterRemoteDesktop desktop;
    gnome::RemoteDesktopKeystroke keystroke(desktop);
    const auto type = [&](std::string_view keysyms) {
        for (const char c : keysyms) {
            EXPECT_TRUE(desktop.sendKeysym(static_cast<std::uint32_t>(c), true));
            EXPECT_TRUE(desktop.sendKeysym(static_cast<std::uint32_t>(c), false));
        }
    };
    // Mutter's answers come through the event loop, which has not turned yet.
    ASSERT_FALSE(desktop.isStarted());
    type("xyz");
    keystroke.sendPaste(PasteChord::controlV);
    type("123");
    ASSERT_TRUE(spinUntil([&] { return desktop.isStarted() || !desktop.isUsable(); }));
    ASSERT_TRUE(desktop.isStarted()) << desktop.problem();
    type("qrs");

    EXPECT_TRUE(spinUntil([&] { return target.text() == "abxyzab123qrs"; }))
        << "the target holds \"" << target.text() << "\"";
    spinFor(std::chrono::milliseconds(200));
    EXPECT_EQ(target.text(), "abxyzab123qrs");
}

TEST(RemoteDesktopAccessibilityTest, AllowedWhileTheSessionRuns)
{
    gnome::MutterRemoteDesktop desktop;
    gnome::RemoteDesktopAccessibility accessibility(desktop);
    // Allowed while mutter is still starting the session, and once it has.
    EXPECT_TRUE(accessibility.isTrusted(false));
    ASSERT_TRUE(spinUntil([&] { return desktop.isStarted() || !desktop.isUsable(); }));
    EXPECT_TRUE(desktop.isStarted()) << desktop.problem();
    EXPECT_TRUE(accessibility.isTrusted(false));
    EXPECT_TRUE(accessibility.isTrusted(true));
    EXPECT_EQ(desktop.problem(), "");
}

// Not GNOME, or a GNOME without the service: no session bus at all, or one
// where nobody owns the name (which must not start anything either).
TEST(RemoteDesktopAccessibilityTest, WithoutTheServiceSaysWhy)
{
    FakePlatform platform;
    platform.enableLogging();
    const Platform::Installation logging{PlatformPorts{.preferences = &platform.preferences}};
    PrivateSessionBus otherBus;
    struct Case {
        const char* name;
        QDBusConnection bus;
    };
    const Case cases[] = {
        {"no bus", QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "wordlark.none")},
        {"no service", QDBusConnection::connectToBus(QString::fromStdString(otherBus.address()),
                                                     "wordlark.other")},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        gnome::MutterRemoteDesktop desktop(testCase.bus);
        gnome::RemoteDesktopAccessibility accessibility(desktop);
        EXPECT_TRUE(spinUntil([&] { return !accessibility.isTrusted(true); }));
        EXPECT_FALSE(desktop.isStarted());
        EXPECT_NE(desktop.problem().find("org.gnome.Mutter.RemoteDesktop"), std::string::npos)
            << desktop.problem();
        // The keystroke goes nowhere, quietly.
        gnome::RemoteDesktopKeystroke(desktop).sendPaste(PasteChord::controlV);
        EXPECT_FALSE(desktop.sendKeysym('a', true));
    }
    // The bus's refusal is in the log with its name.
    const auto lines = platform.logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("remote desktop session failed: "
                                "org.freedesktop.DBus.Error.NameHasNoOwner: ");
    })) << testing::PrintToString(lines);
    QDBusConnection::disconnectFromBus("wordlark.none");
    QDBusConnection::disconnectFromBus("wordlark.other");
}

// Mutter going away (a crash, a restart) ends the session: typing fails from
// then on, and the accessibility answer follows.
TEST(RemoteDesktopAccessibilityTest, ASessionMutterEndedIsNoLongerAllowed)
{
    auto other = std::make_unique<MutterSession>();
    const QDBusConnection bus = QDBusConnection::connectToBus(
        QString::fromStdString(other->busAddress()), "wordlark.ending");
    gnome::MutterRemoteDesktop desktop(bus);
    gnome::RemoteDesktopAccessibility accessibility(desktop);
    ASSERT_TRUE(spinUntil([&] { return desktop.isStarted(); })) << desktop.problem();

    other.reset();
    gnome::RemoteDesktopKeystroke(desktop).sendPaste(PasteChord::controlV);
    EXPECT_TRUE(spinUntil([&] { return !accessibility.isTrusted(false); }));
    EXPECT_FALSE(desktop.sendKeysym('a', true));
    EXPECT_NE(desktop.problem().find("ended"), std::string::npos) << desktop.problem();
    QDBusConnection::disconnectFromBus("wordlark.ending");
}

} // namespace
} // namespace wordlark::test
