// Which GNOME runs, as the hot key's choice needs it: the shell's version read
// over a session bus of the test's own from a stand-in that owns
// org.gnome.Shell and answers ShellVersion, and nothing under a bare mutter.

#include "child_process.h"
#include "desktop_stand_ins.h"
#include "event_loop.h"
#include "gnome_shell_version.h"
#include "private_session_bus.h"

#include <QDBusConnection>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace wordlark::test {
namespace {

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
        std::optional<GnomeShellStandIn> shell;
        if (row.shellVersion)
            shell.emplace(*row.shellVersion);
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
