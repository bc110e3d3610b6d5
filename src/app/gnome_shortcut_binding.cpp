/*
 * Carries out the two GNOME shortcut commands as short-lived programs without windows. Each
 * function creates a QCoreApplication, starts the change with a callback, and then runs the event
 * loop. The callback prints the outcome and ends the loop with 0 or 1, which the function returns
 * as the exit status.
 */
#include "gnome_shortcut_binding.h"

#include "gnome_desktop_shortcut.h"
#include "platform.h"
#include "program_command.h"
#include "qt_preferences.h"
#include "shortcut_store.h"

#include <QCoreApplication>
#include <cstdio>

namespace wordlark {

int bindGnomeShortcut(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The settings file the running Wordlark reads.
    QCoreApplication::setOrganizationName(QStringLiteral("Wordlark"));
    QCoreApplication::setApplicationName(QStringLiteral("Wordlark"));
    QtPreferences preferences;
    // Fills in the preferences port alone, and comes before ShortcutStore, which is given no
    // preferences of its own.
    const Platform::Installation installation({.preferences = &preferences});

    const ShortcutOption shortcut = ShortcutStore().shortcut();
    gnome::GnomeDesktopShortcut desktopShortcut;
    // The callback holds the shortcut by reference; the local outlives the wait because exec()
    // below keeps this function from returning.
    desktopShortcut.bind(shortcut.keyCode, shortcut.modifiers,
                         [&shortcut](const std::optional<std::string>& failure) {
                             if (failure) {
                                 std::fprintf(stderr,
                                              "wordlark: could not write the GNOME shortcut for "
                                              "%s: %s\n",
                                              shortcut.name.c_str(), failure->c_str());
                                 QCoreApplication::exit(1);
                                 // Asking the loop to exit does not leave the callback, so without
                                 // this return the success line would follow the failure.
                                 return;
                             }
                             std::printf("GNOME runs %s --open on %s\n",
                                         wayland::programCommand().c_str(), shortcut.name.c_str());
                             QCoreApplication::exit(0);
                         });
    return QCoreApplication::exec();
}

int unbindGnomeShortcut(int argc, char** argv)
{
    // For QProcess, which runs gsettings; no settings of Wordlark's are read.
    QCoreApplication application(argc, argv);
    gnome::GnomeDesktopShortcut desktopShortcut;
    desktopShortcut.remove([](const std::optional<std::string>& failure) {
        if (failure) {
            std::fprintf(stderr, "wordlark: could not remove the GNOME shortcut: %s\n",
                         failure->c_str());
            QCoreApplication::exit(1);
            return;
        }
        std::puts("GNOME has no shortcut for Wordlark now");
        QCoreApplication::exit(0);
    });
    // Blocks until the callback calls exit, whose argument becomes the value returned here.
    return QCoreApplication::exec();
}

} // namespace wordlark
