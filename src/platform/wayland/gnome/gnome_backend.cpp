/*
 * Recognises mutter by one Wayland global and puts together the ports for it. Two providers, one
 * for typing and one for the previous window, can be built apart from the back-end, which hands
 * out pointers to them. The back-end's own build fills the layouts, hot key, key monitor and
 * clipboard snapshot ports. The objects come from the kit's make, and the ports are set to their
 * addresses.
 */
#include "gnome_backend.h"

#include "desktop_backend.h"
#include "desktop_probe.h"
#include "fallback_hot_key.h"
#include "global_shortcuts_hot_key.h"
#include "gnome_hot_key.h"
#include "gnome_shell_version.h"
#include "mutter_remote_desktop.h"
#include "mutter_workspace.h"
#include "port_kit.h"
#include "port_provider.h"
#include "remote_desktop_accessibility.h"
#include "remote_desktop_keystroke.h"
#include "unavailable_input_source.h"
#include "wayland_key_monitor.h"
#include "wayland_port_providers.h"

#include <QDBusConnection>

namespace wordlark::gnome {

namespace {

constexpr std::string_view gtkShellGlobal = "gtk_shell1";

// A probe without a Wayland part counts as not mutter; the pointer is tested before it is used.
bool isMutter(const DesktopProbe& probe)
{
    return probe.wayland && probe.wayland->offers(gtkShellGlobal);
}

const PortProvider remoteDesktopKeys{
    .name = "mutter remote desktop",
    .global = {},
    .offeredBy = isMutter,
    .build =
        [](PortKit& kit) {
            // One session for the program's life: the first key of a new one
            // is lost.
            auto& remoteDesktop = kit.make<MutterRemoteDesktop>(QDBusConnection::sessionBus());
            // Typing and accessibility are given the same remote desktop object, so both work
            // through its one session.
            kit.ports.keystroke = &kit.make<RemoteDesktopKeystroke>(remoteDesktop);
            kit.ports.accessibility = &kit.make<RemoteDesktopAccessibility>(remoteDesktop);
        },
};

const PortProvider previousWindow{
    .name = "mutter previous window",
    .global = {},
    .offeredBy = isMutter,
    .build =
        [](PortKit& kit) {
            kit.ports.workspace =
                &kit.make<MutterWorkspace>(MutterWorkspace::settle, QDBusConnection::sessionBus());
        },
};

class GnomeBackend final : public DesktopBackend {
public:
    std::string_view name() const override { return "gnome"; }
    DisplayServer displayServer() const override { return DisplayServer::wayland; }
    bool appliesTo(const DesktopProbe& probe) const override { return isMutter(probe); }
    std::vector<std::string_view> telltales() const override { return {gtkShellGlobal}; }
    // The providers are namespace-level constants, so the pointers stay valid after the call.
    const PortProvider* keys() const override { return &remoteDesktopKeys; }
    const PortProvider* windows() const override { return &previousWindow; }

    bool build(PortKit& kit) const override
    {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        kit.ports.layouts = &kit.make<wayland::UnavailableInputSource>(
            "GNOME offers programs no way to switch the input source: the panel keeps the one in "
            "use.");
        // GNOME 48 and later offer the portal's global shortcuts; older GNOME
        // runs a custom shortcut of its own.
        auto& portalHotKey = kit.make<wayland::GlobalShortcutsHotKey>(bus);
        // Made before the fallback, which keeps references to both ports and needs them to outlive
        // it. The same object also goes to GnomeShellHotKey, so the custom shortcut reached
        // directly and the one reached after the portal finds no service are one and the same.
        auto& customShortcut = kit.make<GnomeHotKey>();
        auto& portalFirst = kit.make<wayland::FallbackHotKey>(portalHotKey, customShortcut);
        kit.ports.hotKey = &kit.make<GnomeShellHotKey>(bus, portalFirst, customShortcut);
        kit.ports.keyMonitor = &kit.make<wayland::WaylandKeyMonitor>();
        kit.ports.clipboardSnapshot = &wayland::clipboardSnapshot(
            kit, "GNOME lets only the program that has the keyboard set the clipboard: Wordlark "
                 "cannot give it back after pasting.");
        return true;
    }
};

} // namespace

const DesktopBackend& gnomeBackend()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const GnomeBackend backend;
    return backend;
}

} // namespace wordlark::gnome
