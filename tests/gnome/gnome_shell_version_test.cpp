// Which GNOME runs, as the hot key's choice needs it: the shell's version read
// over a session bus of the test's own from a stand-in that owns
// org.gnome.Shell and answers ShellVersion, and nothing under a bare mutter.

#include "child_process.h"
#include "event_loop.h"
#include "gnome_shell_version.h"
#include "private_session_bus.h"

#include <QDBusConnection>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace wordlark::test {
namespace {

// GNOME Shell's ShellVersion property and nothing else, from Python's GLib
// bindings.
const char* const shellStandIn = R"(
import sys
from gi.repository import Gio, GLib
node = Gio.DBusNodeInfo.new_for_xml(
    "<node><interface name='org.gnome.Shell'>"
    "<property name='ShellVersion' type='s' access='read'/></interface></node>")
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.register_object("/org/gnome/Shell", node.interfaces[0], None,
                    lambda *arguments: GLib.Variant("s", sys.argv[1]), None)
Gio.bus_own_name_on_connection(bus, "org.gnome.Shell", Gio.BusNameOwnerFlags.NONE, None, None)
GLib.MainLoop().run()
)";

TEST(GnomeShellVersionTest, ThePortalsShortcutsAreGnomesFrom48On)
{
    struct Case {
        std::optional<std::string> shellVersion;
        std::optional<int> major;
        bool portal;
    };
    for (const Case& row : {
             // A bare mutter: no shell on the bus.
             Case{std::nullopt, std::nullopt, false},
             Case{"43.9", 43, false},
             Case{"47.4", 47, false},
             Case{"48.0", 48, true},
             Case{"49.alpha.1", 49, true},
             Case{"", std::nullopt, false},
             Case{"unknown", std::nullopt, false},
         }) {
        SCOPED_TRACE(row.shellVersion.value_or("(no shell)"));
        PrivateSessionBus bus;
        std::optional<ChildProcess> shell;
        if (row.shellVersion) {
            shell.emplace(std::vector<std::string>{"/usr/bin/python3", "-c", shellStandIn,
                                                   *row.shellVersion});
            ASSERT_EQ(
                runCommand({"gdbus", "wait", "--session", "--timeout", "10", "org.gnome.Shell"})
                    .exitCode,
                0);
        }
        const QString name = QStringLiteral("wordlark-shell-version");
        {
            const QDBusConnection connection =
                QDBusConnection::connectToBus(QString::fromStdString(bus.address()), name);
            std::optional<std::optional<int>> answer;
            QObject context;
            gnome::readGnomeShellMajorVersion(connection, &context,
                                              [&](std::optional<int> major) { answer = major; });
            EXPECT_FALSE(answer.has_value()) << "asked without waiting";
            ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
            const std::optional<int> major = *answer;
            EXPECT_EQ(major, row.major);
            EXPECT_EQ(gnome::portalShortcutsAreGnomes(major), row.portal);
        }
        QDBusConnection::disconnectFromBus(name);
    }
}

} // namespace
} // namespace wordlark::test
