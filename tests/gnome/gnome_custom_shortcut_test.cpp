// GNOME's custom shortcut written with the real gsettings tool into a
// temporary home, through both settings backends a session may use: dconf
// (its service on a private session bus) and GLib's key file. What was
// written is read back through GLib itself (Python's GObject bindings), and
// the command line is split as GNOME splits it and run as GNOME runs it.

#include "child_process.h"
#include "event_loop.h"
#include "gnome_custom_shortcut.h"
#include "gsettings_text.h"
#include "launcher_readers.h"
#include "private_session_bus.h"
#include "scoped_environment.h"
#include "temporary_folder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace wordlark::test {
namespace {

const std::string listSchema = "org.gnome.settings-daemon.plugins.media-keys";
const std::string shortcutSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
const std::string userShortcut =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";

// The system's Python, which has GLib's bindings (python3-gi) beside it.
// A value read through GLib's own GSettings, as JSON.
QJsonValue readSetting(const std::string& schema, const std::string& path, const std::string& key)
{
    const auto result = runCommand({"/usr/bin/python3", "-c",
                                    "import json, sys\n"
                                    "from gi.repository import Gio\n"
                                    "schema, path, key = sys.argv[1:4]\n"
                                    "settings = Gio.Settings.new_with_path(schema, path) if path "
                                    "else Gio.Settings.new(schema)\n"
                                    "print(json.dumps([settings.get_value(key).unpack()]))\n",
                                    schema, path, key});
    return QJsonDocument::fromJson(QByteArray::fromStdString(result.output)).array().at(0);
}

std::vector<std::string> strings(const QJsonValue& value)
{
    std::vector<std::string> items;
    for (const QJsonValue& item : value.toArray())
        items.push_back(item.toString().toStdString());
    return items;
}

std::vector<std::string> listedShortcuts()
{
    return strings(readSetting(listSchema, "", "custom-keybindings"));
}

std::string shortcutKey(const std::string& path, const std::string& key)
{
    return readSetting(shortcutSchema, path, key).toString().toStdString();
}

// The arguments GNOME's settings daemon would run: the command split by
// g_shell_parse_argv.
std::vector<std::string> splitAsGnome(const std::string& commandLine)
{
    const auto result = runCommand({"/usr/bin/python3", "-c",
                                    "import json, sys\n"
                                    "from gi.repository import GLib\n"
                                    "print(json.dumps(GLib.shell_parse_argv(sys.argv[1])[1]))\n",
                                    commandLine});
    return strings(QJsonDocument::fromJson(QByteArray::fromStdString(result.output)).array());
}

enum class Backend { dconf, keyfile };

// A home of the test's own, with the settings backend running in it.
class SettingsHome {
public:
    explicit SettingsHome(Backend backend)
    {
        if (backend == Backend::dconf) {
            m_bus = std::make_unique<PrivateSessionBus>();
            m_environment.push_back(
                std::make_unique<ScopedEnvironment>("GSETTINGS_BACKEND", "dconf"));
            m_dconf = std::make_unique<ChildProcess>(std::vector<std::string>{
                "setpriv", "--pdeathsig", "KILL", "--", "/usr/libexec/dconf-service"});
            const auto owned =
                runCommand({"gdbus", "wait", "--session", "--timeout", "10", "ca.desrt.dconf"});
            if (owned.exitCode != 0)
                throw std::runtime_error("dconf's service did not start");
        } else {
            m_environment.push_back(
                std::make_unique<ScopedEnvironment>("GSETTINGS_BACKEND", "keyfile"));
        }
    }

private:
    TemporaryFolder m_home;
    std::vector<std::unique_ptr<ScopedEnvironment>> m_environment{[this] {
        std::vector<std::unique_ptr<ScopedEnvironment>> environment;
        environment.push_back(std::make_unique<ScopedEnvironment>("HOME", m_home.path().string()));
        environment.push_back(std::make_unique<ScopedEnvironment>(
            "XDG_CONFIG_HOME", (m_home.path() / ".config").string()));
        return environment;
    }()};
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<ChildProcess> m_dconf;
};

// gsettings runs without waiting: these run the event loop until the answer.
std::optional<std::string> bindNow(gnome::GnomeCustomShortcut& shortcut,
                                   const std::string& accelerator,
                                   const std::vector<std::string>& command)
{
    std::optional<std::optional<std::string>> answer;
    shortcut.bind(accelerator, command,
                  [&](const std::optional<std::string>& failure) { answer = failure; });
    EXPECT_TRUE(spinUntil([&] { return answer.has_value(); }));
    return answer.value_or("no answer");
}

std::optional<std::string> removeNow(gnome::GnomeCustomShortcut& shortcut)
{
    std::optional<std::optional<std::string>> answer;
    shortcut.remove([&](const std::optional<std::string>& failure) { answer = failure; });
    EXPECT_TRUE(spinUntil([&] { return answer.has_value(); }));
    return answer.value_or("no answer");
}

std::optional<bool> boundNow(gnome::GnomeCustomShortcut& shortcut)
{
    std::optional<std::optional<bool>> answer;
    shortcut.readBound([&](std::optional<bool> bound) { answer = bound; });
    EXPECT_TRUE(spinUntil([&] { return answer.has_value(); }));
    return answer.value_or(std::nullopt);
}

class GnomeCustomShortcutTest : public testing::TestWithParam<Backend> {
protected:
    SettingsHome m_home{GetParam()};
    gnome::GnomeCustomShortcut m_shortcut;
};

TEST_P(GnomeCustomShortcutTest, BindingListsTheShortcutOnceAfterTheUsersOwn)
{
    ASSERT_EQ(runCommand({"gsettings", "set", listSchema, "custom-keybindings",
                          "['" + userShortcut + "']"})
                  .exitCode,
              0);
    EXPECT_EQ(boundNow(m_shortcut), false);

    ASSERT_EQ(bindNow(m_shortcut, "<Super><Alt>p", {"wordlark", "--open"}), std::nullopt);
    EXPECT_EQ(listedShortcuts(), (std::vector<std::string>{userShortcut, m_shortcut.path()}));
    EXPECT_EQ(shortcutKey(m_shortcut.path(), "name"), "Wordlark");
    EXPECT_EQ(shortcutKey(m_shortcut.path(), "command"), "wordlark --open");
    EXPECT_EQ(shortcutKey(m_shortcut.path(), "binding"), "<Super><Alt>p");
    EXPECT_EQ(boundNow(m_shortcut), true);

    // A new combination changes the same entry.
    ASSERT_EQ(bindNow(m_shortcut, "<Primary><Alt>w", {"wordlark", "--open"}), std::nullopt);
    EXPECT_EQ(listedShortcuts(), (std::vector<std::string>{userShortcut, m_shortcut.path()}));
    EXPECT_EQ(shortcutKey(m_shortcut.path(), "binding"), "<Primary><Alt>w");
}

TEST_P(GnomeCustomShortcutTest, RemovingLeavesTheUsersShortcutsAsTheyWere)
{
    ASSERT_EQ(runCommand({"gsettings", "set", listSchema, "custom-keybindings",
                          "['" + userShortcut + "']"})
                  .exitCode,
              0);
    ASSERT_EQ(bindNow(m_shortcut, "<Super><Alt>p", {"wordlark", "--open"}), std::nullopt);

    ASSERT_EQ(removeNow(m_shortcut), std::nullopt);
    EXPECT_EQ(listedShortcuts(), std::vector<std::string>{userShortcut});
    EXPECT_EQ(shortcutKey(m_shortcut.path(), "command"), "");
    EXPECT_EQ(shortcutKey(m_shortcut.path(), "binding"), "");
    EXPECT_EQ(boundNow(m_shortcut), false);
    // Nothing left to remove is no failure, and the empty list stays a list.
    ASSERT_EQ(runCommand({"gsettings", "reset", listSchema, "custom-keybindings"}).exitCode, 0);
    EXPECT_EQ(removeNow(m_shortcut), std::nullopt);
    ASSERT_EQ(bindNow(m_shortcut, "<Super>F12", {"wordlark", "--open"}), std::nullopt);
    ASSERT_EQ(removeNow(m_shortcut), std::nullopt);
    EXPECT_EQ(listedShortcuts(), std::vector<std::string>{});
}

// The program's path and arguments come back from GNOME's parsing exactly,
// whatever they hold; the stored text goes through gsettings's own parsing too.
TEST_P(GnomeCustomShortcutTest, TheCommandComesBackAsTheSameArguments)
{
    const std::vector<std::vector<std::string>> commands = {
        {"wordlark", "--open"},
        {"/home/ann/My Programs/wordlark", "--open"},
        {"/opt/it's/wordlark", "--open"},
        {"/tmp/\"quoted\"/wordlark", "--open"},
        {"/tmp/$HOME/`id`/wordlark", "--open"},
        {"/tmp/100%f/%%/wordlark", "--open"},
        {"/tmp/back\\slash\\'/wordlark", "--open"},
        {"/tmp/wörd lärk/ワード", "--open"},
        {"/tmp/['not', 'a list']", "--open"},
        {"wordlark", ""},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front());
        ASSERT_EQ(bindNow(m_shortcut, "<Super><Alt>p", command), std::nullopt);
        EXPECT_EQ(splitAsGnome(shortcutKey(m_shortcut.path(), "command")), command);
    }
}

// What GNOME runs: the command as stored, started the way the settings
// daemon starts it, runs the program at its awkward path.
TEST_P(GnomeCustomShortcutTest, TheShortcutRunsTheProgramAtItsPath)
{
    TemporaryFolder folder;
    for (const std::string& name : awkwardFolderNames()) {
        SCOPED_TRACE(name);
        const RecordingProgram program(folder.path() / name / "wordlark", folder.path() / "record");
        ASSERT_EQ(bindNow(m_shortcut, "<Super><Alt>p", {program.path().string(), "--open"}),
                  std::nullopt);
        ASSERT_EQ(launchGnomeShortcutCommand(shortcutKey(m_shortcut.path(), "command")), "");
        EXPECT_EQ(program.waitForRun(),
                  (std::vector<std::string>{program.path().string(), "--open"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, GnomeCustomShortcutTest,
                         testing::Values(Backend::dconf, Backend::keyfile), [](const auto& info) {
                             return std::string(info.param == Backend::dconf ? "dconf" : "keyfile");
                         });

// Outside GNOME the schemas may not be installed, none at all or not
// gnome-settings-daemon's: every call says so and nothing is written.
TEST(GnomeCustomShortcutWithoutSchemaTest, SaysWhyItCannot)
{
    SettingsHome home(Backend::keyfile);
    TemporaryFolder noSchemas;
    TemporaryFolder otherSchemas;
    otherSchemas.write("glib-2.0/schemas/org.example.other.gschema.xml",
                       "<schemalist><schema id=\"org.example.other\" path=\"/org/example/other/\">"
                       "<key name=\"size\" type=\"i\"><default>1</default></key>"
                       "</schema></schemalist>");
    ASSERT_EQ(runCommand(
                  {"glib-compile-schemas", (otherSchemas.path() / "glib-2.0" / "schemas").string()})
                  .exitCode,
              0);
    for (const TemporaryFolder* dataDirectory : {&noSchemas, &otherSchemas}) {
        ScopedEnvironment dataDirectories("XDG_DATA_DIRS", dataDirectory->path().string());
        gnome::GnomeCustomShortcut shortcut;
        const auto bound = bindNow(shortcut, "<Super><Alt>p", {"wordlark", "--open"});
        ASSERT_TRUE(bound.has_value());
        EXPECT_TRUE(bound->starts_with("GNOME's custom keyboard shortcuts cannot be changed: "))
            << *bound;
        EXPECT_TRUE(removeNow(shortcut).has_value());
        EXPECT_EQ(boundNow(shortcut), std::nullopt);
    }
    // The schema is there again: nothing was written meanwhile.
    gnome::GnomeCustomShortcut again;
    EXPECT_EQ(boundNow(again), false);
}

// Lists as gsettings prints them, including what other tools may have put
// there; anything else is refused rather than guessed at.
TEST(GsettingsTextTest, ReadsListsAsGsettingsPrintsThem)
{
    using Items = std::vector<std::string>;
    const std::pair<std::string, std::optional<Items>> cases[] = {
        {"@as []\n", Items{}},
        {"[]", Items{}},
        {"['/a/']\n", Items{"/a/"}},
        {"['/a/', '/b/']", Items{"/a/", "/b/"}},
        {"[\"it's\", 'say \"hi\"']", Items{"it's", "say \"hi\""}},
        {"['back\\\\slash', 'quote\\'s', 'tab\\there']",
         Items{"back\\slash", "quote's", "tab\there"}},
        {"['\\u00e9t\\u00e9']", Items{"\xc3\xa9t\xc3\xa9"}},
        {"[/a/]", std::nullopt},
        {"['/a/'", std::nullopt},
        {"['/a/' '/b/']", std::nullopt},
        {"['/a/'] trailing", std::nullopt},
        {"['\\u00g0']", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(gnome::parseGsettingsStringList(text), expected);
    }
    // What Wordlark writes reads back the same.
    const Items awkward = {"", "'", "\\", "\"", "\n\t\x01", "wörd", "@as []"};
    EXPECT_EQ(gnome::parseGsettingsStringList(gnome::gsettingsStringList(awkward)), awkward);
}

} // namespace
} // namespace wordlark::test
