#include "gnome_shortcut_binding.h"

#include "gnome_accelerator.h"
#include "gnome_custom_shortcut.h"
#include "platform.h"
#include "program_command.h"
#include "qt_preferences.h"
#include "shortcut_store.h"
#include "us_key_names.h"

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
    const Platform::Installation installation({.preferences = &preferences});

    const ShortcutOption shortcut = ShortcutStore().shortcut();
    const auto accelerator =
        gnome::gnomeAccelerator(xkb::UsKeyNames(), shortcut.keyCode, shortcut.modifiers);
    if (!accelerator) {
        std::fprintf(stderr, "wordlark: GNOME has no name for the key of %s\n",
                     shortcut.name.c_str());
        return 1;
    }
    const std::string program = wayland::programCommand();
    if (const auto failure = gnome::GnomeCustomShortcut().bind(*accelerator, {program, "--open"})) {
        std::fprintf(stderr, "wordlark: could not write the GNOME shortcut: %s\n",
                     failure->c_str());
        return 1;
    }
    std::printf("GNOME runs %s --open on %s (%s)\n", program.c_str(), shortcut.name.c_str(),
                accelerator->c_str());
    return 0;
}

} // namespace wordlark
