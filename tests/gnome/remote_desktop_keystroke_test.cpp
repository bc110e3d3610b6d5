// Pasting through mutter's remote desktop service, under a real headless
// mutter: each chord pastes once, exactly, into native Qt and GTK windows and
// leaves no modifier held; keys asked for before mutter has started the
// session go once it has, in order; without the service, or once mutter ends
// the session, Wordlark may not type and says why. Nothing waits for mutter:
// the tests turn the event loop while they wait.

#include "event_loop.h"
#include "fake_platform.h"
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
#include <string>
#include <tuple>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;

// Qt's and GTK's text fields paste the clipboard on Ctrl+V and on
// Shift+Insert; Ctrl+Shift+V, the terminals' chord, pastes nothing there.
struct ChordCase {
    PasteChord chord;
    const char* name;
    bool pastes;
};

const ChordCase chordCases[] = {
    {PasteChord::controlV, "CtrlV", true},
    {PasteChord::shiftInsert, "ShiftInsert", true},
    {PasteChord::controlShiftV, "CtrlShiftV", false},
};

class RemoteDesktopKeystrokeTest : public testing::TestWithParam<std::tuple<Toolkit, ChordCase>> {};

TEST_P(RemoteDesktopKeystrokeTest, TheChordPastesOnceAndLetsEveryModifierGo)
{
    const auto [toolkit, chordCase] = GetParam();
    WaylandTargetWindow target(testMutter(), toolkit,
                               std::string("wordlark.target.") + toolkitName(toolkit));
    // The target's own text on the clipboard, copied with real keys in it.
    testKeyboard().type("abc");
    testKeyboard().press("Ctrl+a");
    testKeyboard().press("Ctrl+c");
    testKeyboard().press("End");
    ASSERT_TRUE(waitUntil([&] { return target.text() == "abc"; })) << target.text();

    gnome::MutterRemoteDesktop desktop;
    ASSERT_TRUE(spinUntil([&] { return desktop.isStarted(); })) << desktop.problem();
    gnome::RemoteDesktopKeystroke keystroke(desktop);
    EXPECT_EQ(keystroke.typeableChord(chordCase.chord), chordCase.chord);
    keystroke.sendPaste(chordCase.chord);
    // A plain key after the chord types itself: no modifier was left down.
    testKeyboard().type("x");

    const std::string expected = chordCase.pastes ? "abcabcx" : "abcx";
    EXPECT_TRUE(spinUntil([&] { return target.text() == expected; }))
        << "the target holds \"" << target.text() << "\"";
    EXPECT_TRUE(desktop.isStarted()) << desktop.problem();
}

INSTANTIATE_TEST_SUITE_P(ToolkitsAndChords, RemoteDesktopKeystrokeTest,
                         testing::Combine(testing::Values(Toolkit::qt, Toolkit::gtk),
                                          testing::ValuesIn(chordCases)),
                         [](const auto& info) {
                             return std::string(toolkitName(std::get<0>(info.param))) +
                                    std::get<1>(info.param).name;
                         });

// Several pastes in a row through one session, as Wordlark makes them over
// its life: each arrives, and only once.
TEST(RemoteDesktopKeystrokeRunTest, OneSessionPastesAgainAndAgain)
{
    WaylandTargetWindow target(testMutter(), Toolkit::qt, "wordlark.target.again");
    testKeyboard().type("ab");
    testKeyboard().press("Ctrl+a");
    testKeyboard().press("Ctrl+c");
    testKeyboard().press("End");
    gnome::MutterRemoteDesktop desktop;
    gnome::RemoteDesktopKeystroke keystroke(desktop);
    std::string expected = "ab";
    for (int paste = 0; paste < 10; ++paste) {
        keystroke.sendPaste(PasteChord::controlV);
        expected += "ab";
        ASSERT_TRUE(spinUntil([&] { return target.text() == expected; }))
            << "paste " << paste << ": the target holds \"" << target.text() << "\" "
            << desktop.problem();
    }
    EXPECT_TRUE(desktop.isStarted()) << desktop.problem();
}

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
