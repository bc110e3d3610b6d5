#pragma once

#include <QDBusConnection>
#include <optional>

namespace wordlark::gnome {

// The running GNOME Shell's major version (48 for "48.2"), read from its
// ShellVersion on the session bus; none under a bare mutter, or when the
// shell does not answer within a short wait.
std::optional<int> gnomeShellMajorVersion(const QDBusConnection& bus);

// GNOME's own desktop portal serves global shortcuts from GNOME 48 on. An
// older one's portal may hand them to another desktop's backend installed
// beside it (KDE's, say), whose keys never arrive under GNOME.
bool portalShortcutsAreGnomes(std::optional<int> shellMajorVersion);

} // namespace wordlark::gnome
