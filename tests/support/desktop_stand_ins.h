#pragma once

#include "child_process.h"

#include <memory>
#include <string>

namespace wordlark::test {

// Stand-ins for desktop services on the session bus this process names
// (DBUS_SESSION_BUS_ADDRESS), from Python's GLib bindings. Each constructor
// returns once the service's name is owned; the service ends with the object.

// GNOME Shell's ShellVersion property and nothing else.
class GnomeShellStandIn {
public:
    explicit GnomeShellStandIn(const std::string& version);

private:
    std::unique_ptr<ChildProcess> m_process;
};

// The desktop portal's GlobalShortcuts, as a desktop may answer it: silent
// takes CreateSession and never answers; asksUser answers it at once without
// the shortcut, and BindShortcuts after the delay, as a desktop that has the
// user confirm the key.
class PortalStandIn {
public:
    enum class Manner { silent, asksUser };

    explicit PortalStandIn(Manner manner, int answerMilliseconds = 4000);

private:
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace wordlark::test
