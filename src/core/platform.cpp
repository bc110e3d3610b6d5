/*
 * Keeps one process-wide set of port pointers and hands them out as references. Each accessor
 * reads the set afresh, so a newly installed set takes effect at the next call. An Installation
 * saves the current set, replaces it, and puts it back when destroyed, so nested ones must end in
 * reverse order.
 */
#include "platform.h"

#include <cstdio>
#include <cstdlib>

namespace wordlark {

namespace {

PlatformPorts& installed()
{
    // Built at first use with every pointer null, so it is ready even during another file's static
    // initialization.
    static PlatformPorts ports;
    return ports;
}

template <typename T> T& require(T* port, const char* name)
{
    if (port == nullptr) {
        std::fprintf(stderr, "wordlark: no %s port installed\n", name);
        std::abort();
    }
    return *port;
}

} // namespace

Platform::Installation::Installation(const PlatformPorts& ports) : m_previous(installed())
{
    // The old set was already copied in the initializer list. The whole set is replaced: a port
    // left null here counts as missing, even if the previous set had it.
    installed() = ports;
}

Platform::Installation::~Installation()
{
    installed() = m_previous;
}

Preferences& Platform::preferences()
{
    return require(installed().preferences, "preferences");
}
ClipboardPort& Platform::clipboard()
{
    return require(installed().clipboard, "clipboard");
}
ClipboardSnapshotPort& Platform::clipboardSnapshot()
{
    return require(installed().clipboardSnapshot, "clipboard snapshot");
}
AccessibilityPort& Platform::accessibility()
{
    return require(installed().accessibility, "accessibility");
}
WorkspacePort& Platform::workspace()
{
    return require(installed().workspace, "workspace");
}
KeystrokePort& Platform::keystroke()
{
    return require(installed().keystroke, "keystroke");
}
MainQueuePort& Platform::mainQueue()
{
    return require(installed().mainQueue, "main queue");
}
FileOpenerPort& Platform::fileOpener()
{
    return require(installed().fileOpener, "file opener");
}
InputSourcePort& Platform::inputSource()
{
    return require(installed().inputSource, "input source");
}
HotKeyPort& Platform::hotKey()
{
    return require(installed().hotKey, "hot key");
}
KeyMonitorPort& Platform::keyMonitor()
{
    return require(installed().keyMonitor, "key monitor");
}
NotificationPort& Platform::notifications()
{
    return require(installed().notifications, "notifications");
}

} // namespace wordlark
