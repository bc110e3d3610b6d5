/*
 * Describes how two Wayland features become ports, and picks the clipboard snapshot. Each provider
 * is a static record pairing a test of what the compositor offers with a build step that creates
 * objects in the PortKit and points kit.ports at them. Asking for a provider builds no port; that
 * waits until its build function is called.
 */
#include "wayland_port_providers.h"

#include "data_control_clipboard.h"
#include "desktop_probe.h"
#include "port_kit.h"
#include "port_provider.h"
#include "unavailable_clipboard_snapshot.h"
#include "wayland_accessibility.h"
#include "wayland_display.h"
#include "wayland_keystroke.h"
#include "wayland_workspace.h"

namespace wordlark::wayland {

namespace {

// Each name serves both as a provider's global field and in its offeredBy test, so the two cannot
// drift apart.
constexpr std::string_view virtualKeyboardGlobal = "zwp_virtual_keyboard_manager_v1";
constexpr std::string_view foreignToplevelGlobal = "zwlr_foreign_toplevel_manager_v1";

} // namespace

const PortProvider& virtualKeyboardKeys()
{
    static const PortProvider provider{
        .name = "virtual keyboard",
        .global = virtualKeyboardGlobal,
        .offeredBy =
            [](const DesktopProbe& probe) {
                // A probe without Wayland answers false here, before offers is reached.
                return probe.wayland && probe.wayland->offers(virtualKeyboardGlobal);
            },
        .build =
            [](PortKit& kit) {
                // The keystroke has to exist first, since the accessibility port is constructed
                // with it; both ports then share this one virtual keyboard.
                auto& keystroke = kit.make<WaylandKeystroke>(kit.get<WaylandDisplay>());
                kit.ports.keystroke = &keystroke;
                kit.ports.accessibility = &kit.make<WaylandAccessibility>(keystroke);
            },
    };
    return provider;
}

const PortProvider& foreignToplevelWindows()
{
    static const PortProvider provider{
        .name = "foreign-toplevel",
        .global = foreignToplevelGlobal,
        .offeredBy =
            [](const DesktopProbe& probe) {
                return probe.wayland && probe.wayland->offers(foreignToplevelGlobal);
            },
        .build =
            [](PortKit& kit) {
                kit.ports.workspace = &kit.make<WaylandWorkspace>(kit.get<WaylandDisplay>());
            },
    };
    return provider;
}

ClipboardSnapshotPort& clipboardSnapshot(PortKit& kit, std::string unavailableReason)
{
    WaylandDisplay& display = kit.get<WaylandDisplay>();
    // Data control hands out its devices per seat, so the manager alone is not enough. If either
    // is missing, the caller's reason goes into the fallback.
    if (display.dataControlManager() != nullptr && display.seat() != nullptr)
        return kit.make<DataControlClipboard>(display);
    return kit.make<UnavailableClipboardSnapshot>(std::move(unavailableReason));
}

} // namespace wordlark::wayland
