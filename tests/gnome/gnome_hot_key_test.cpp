// The hot key under GNOME against the real gsettings, in GLib's key file in a
// temporary home: refused until Wordlark's custom shortcut is listed, then
// granted, the shortcut following each combination registered; the line in
// the settings says how to make the shortcut, with the combination as GNOME
// Settings reads it.

#include "child_process.h"
#include "event_loop.h"
#include "gnome_hot_key.h"
#include "hot_key_registration.h"
#include "scoped_environment.h"
#include "shortcut_option.h"
#include "temporary_folder.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace wordlark::gnome {
namespace {

constexpr std::uint32_t superAlt = CarbonModifier::command | CarbonModifier::option;

const std::string shortcutKeys =
    "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:/org/gnome/settings-daemon/"
    "plugins/media-keys/custom-keybindings/wordlark/";

std::string boundCombination()
{
    return test::runCommand({"gsettings", "get", shortcutKeys, "binding"}).output;
}

class GnomeHotKeyTest : public testing::Test {
protected:
    test::TemporaryFolder home;
    test::ScopedEnvironment homeVariable{"HOME", home.path().string()};
    test::ScopedEnvironment configHome{"XDG_CONFIG_HOME", (home.path() / ".config").string()};
    test::ScopedEnvironment backend{"GSETTINGS_BACKEND", "keyfile"};
    GnomeHotKey hotKey;
};

TEST_F(GnomeHotKeyTest, GrantedExactlyWhileGnomesShortcutIsThereWhichFollowsTheCombination)
{
    // gsettings runs without waiting: the answers come in the event loop.
    const auto refusal = [this](std::uint32_t keyCode, std::uint32_t modifiers) {
        const auto registration = test::registerHotKey(hotKey, keyCode, modifiers);
        EXPECT_TRUE(test::spinUntil([&] { return registration.answered(); }));
        return registration.refusal();
    };
    const auto done = [](const std::function<void(DesktopShortcutPort::Done)>& change) {
        std::optional<std::optional<std::string>> answer;
        change([&](const std::optional<std::string>& failure) { answer = failure; });
        EXPECT_TRUE(test::spinUntil([&] { return answer.has_value(); }));
        return answer.value_or("no answer");
    };
    const auto bound = [](DesktopShortcutPort& shortcut) {
        std::optional<bool> answer;
        shortcut.readBound([&](bool isBound) { answer = isBound; });
        EXPECT_TRUE(test::spinUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    };
    EXPECT_EQ(refusal(0x23, superAlt), HotKeyRefusal::setInCompositor);
    // No position for the code: GNOME could not bind it either.
    EXPECT_EQ(refusal(0xFFFF, superAlt), HotKeyRefusal::keyNotInKeymap);

    DesktopShortcutPort* shortcut = hotKey.desktopShortcut();
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->desktopName(), "GNOME");
    ASSERT_EQ(done([&](auto then) { shortcut->bind(0x23, superAlt, then); }), std::nullopt);
    EXPECT_TRUE(bound(*shortcut));
    EXPECT_EQ(refusal(0x23, superAlt), std::nullopt);
    EXPECT_EQ(boundCombination(), "'<Alt><Super>p'\n");

    // The command stays what it was: the installed program, while a build runs.
    ASSERT_EQ(
        test::runCommand({"gsettings", "set", shortcutKeys, "command", "wordlark --open"}).exitCode,
        0);
    const auto control = CarbonModifier::control | CarbonModifier::shift;
    EXPECT_EQ(refusal(0x31, control), std::nullopt);
    EXPECT_EQ(boundCombination(), "'<Shift><Control>space'\n");
    EXPECT_EQ(test::runCommand({"gsettings", "get", shortcutKeys, "command"}).output,
              "'wordlark --open'\n");

    ASSERT_EQ(done([&](auto then) { shortcut->remove(then); }), std::nullopt);
    EXPECT_FALSE(bound(*shortcut));
    EXPECT_EQ(refusal(0x31, control), HotKeyRefusal::setInCompositor);
}

TEST_F(GnomeHotKeyTest, TheBindingSaysHowToMakeTheCustomShortcut)
{
    // A test program is not the wordlark on the PATH: its full path is written.
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    const auto line = [&](const std::string& accelerator) {
        return "run " + program + " --bind-gnome-shortcut, or in Settings > Keyboard > Custom " +
               "Shortcuts add " + accelerator + " running " + program + " --open";
    };
    struct Case {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        std::optional<std::string> binding;
    };
    for (const Case& row : {
             Case{0x23, superAlt, line("<Alt><Super>p")},
             Case{0x31, CarbonModifier::control | CarbonModifier::shift,
                  line("<Shift><Control>space")},
             // No position for the code: nothing to bind.
             Case{0xFFFF, CarbonModifier::command, std::nullopt},
         }) {
        SCOPED_TRACE(row.keyCode);
        EXPECT_EQ(hotKey.compositorBinding(row.keyCode, row.modifiers), row.binding);
    }
}

} // namespace
} // namespace wordlark::gnome
