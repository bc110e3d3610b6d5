// `wordlark --bind-gnome-shortcut` and `--unbind-gnome-shortcut` run as a
// user runs them, the shortcut written with the real gsettings into GLib's
// key file in a temporary home, and read back with gsettings.

#include "child_process.h"
#include "scoped_environment.h"
#include "wordlark_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wordlark::test {
namespace {

const std::string shortcutSchema =
    "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:"
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/wordlark/";

const std::string listSchema = "org.gnome.settings-daemon.plugins.media-keys";

std::string setting(const std::string& schema, const std::string& key)
{
    return runCommand({"gsettings", "get", schema, key}).output;
}

TEST(GnomeShortcutBindingTest, TheRecordedHotKeyBecomesTheShortcutOnce)
{
    struct Case {
        const char* name;
        std::vector<std::string> settings;
        std::string binding;
    };
    for (const Case& row : {
             Case{"the default", {}, "'<Alt><Super>p'\n"},
             Case{"a recorded one",
                  {"shortcutKeyCode=49", "shortcutModifiers=4608",
                   "shortcutName=Control + Shift + Space"},
                  "'<Shift><Control>space'\n"},
         }) {
        SCOPED_TRACE(row.name);
        WordlarkProgram program;
        const ScopedEnvironment keyFile("GSETTINGS_BACKEND", "keyfile");
        program.writeSettings(row.settings);

        // Twice, as after recording another key: one entry, listed once.
        for (int run = 0; run < 2; ++run) {
            const CommandResult result = program.run({"--bind-gnome-shortcut"});
            ASSERT_EQ(result.exitCode, 0) << result.output;
            EXPECT_THAT(result.output, testing::HasSubstr(" --open on "));
        }
        EXPECT_EQ(setting(shortcutSchema, "binding"), row.binding);
        EXPECT_EQ(setting(shortcutSchema, "command"), "'" + WordlarkProgram::path() + " --open'\n");
        EXPECT_EQ(setting(listSchema, "custom-keybindings"),
                  "['/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/"
                  "wordlark/']\n");

        // Twice too: nothing left to remove is no failure.
        for (int run = 0; run < 2; ++run) {
            const CommandResult result = program.run({"--unbind-gnome-shortcut"});
            ASSERT_EQ(result.exitCode, 0) << result.output;
            EXPECT_EQ(result.output, "GNOME has no shortcut for Wordlark now\n");
        }
        EXPECT_EQ(setting(listSchema, "custom-keybindings"), "@as []\n");
        EXPECT_EQ(setting(shortcutSchema, "binding"), "''\n");
    }
}

} // namespace
} // namespace wordlark::test
