/*
 * Recognises KWin by the Wayland globals on offer and fills a PortKit with the ports that work
 * under it. The work is split: the backend's build sets layouts, hot key, key monitor and
 * clipboard snapshot, while the two providers it hands out set keystroke with accessibility, and
 * the workspace. Backend and providers share one test for KWin, and typing and input sources share
 * one layouts object.
 */
#include "kwin_backend.h"

#include "desktop_backend.h"
#include "desktop_probe.h"
#include "global_shortcuts_hot_key.h"
#include "kde_accessibility.h"
#include "kde_fake_input_keystroke.h"
#include "kde_keyboard_layouts.h"
#include "kde_layouts_input_source.h"
#include "kwin_workspace.h"
#include "port_kit.h"
#include "port_provider.h"
#include "unavailable_clipboard_snapshot.h"
#include "wayland_display.h"
#include "wayland_key_monitor.h"
#include "wayland_port_providers.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace wordlark::wayland {

namespace {

constexpr std::string_view fakeInputGlobal = "org_kde_kwin_fake_input";
// Version 4 added keyboard keys.
constexpr std::uint32_t fakeInputVersion = 4;
// Offered to every client by KWin alone.
constexpr std::string_view appMenuGlobal = "org_kde_kwin_appmenu_manager";
constexpr std::string_view outputDeviceGlobal = "kde_output_device_v2";

// KWin offers fake input only to programs that an installed launcher entry
// grants it, so the other protocols tell KWin where it is not granted.
bool isKwin(const DesktopProbe& probe)
{
    // The pointer is tested first, as a probe may carry no Wayland data. Any one global is enough,
    // so the app menu alone already means KWin.
    return probe.wayland &&
           (probe.wayland->offers(fakeInputGlobal, fakeInputVersion) ||
            probe.wayland->offers(appMenuGlobal) || probe.wayland->offers(outputDeviceGlobal));
}

// KWin's layouts as it last told them: the keystroke's key for v and the
// input sources, one object for both.
KdeKeyboardLayouts& kdeLayouts(PortKit& kit)
{
    return kit.shared<KdeKeyboardLayouts>(
        [] { return std::make_unique<KdeKeyboardLayouts>(QDBusConnection::sessionBus()); });
}

// The offeredBy test asks for KWin, not for fake input, so it also holds where KWin has not
// granted fake input.
const PortProvider fakeInputKeys{
    .name = "kwin fake input",
    .global = fakeInputGlobal,
    .offeredBy = isKwin,
    .build =
        [](PortKit& kit) {
            auto& keystroke =
                kit.make<KdeFakeInputKeystroke>(kit.get<WaylandDisplay>(), kdeLayouts(kit));
            kit.ports.keystroke = &keystroke;
            // Takes the keystroke made just above, so that one has to be built first.
            kit.ports.accessibility = &kit.make<KdeAccessibility>(
                keystroke, QCoreApplication::applicationFilePath().toStdString());
        },
};

// The global is empty because the windows are reported over the session bus, not through a Wayland
// protocol.
const PortProvider scriptWindows{
    .name = "kwin script",
    .global = {},
    .offeredBy = isKwin,
    .build =
        [](PortKit& kit) {
            kit.ports.workspace = &kit.make<KwinWorkspace>(QDBusConnection::sessionBus());
        },
};

class KwinBackend final : public DesktopBackend {
public:
    std::string_view name() const override { return "kwin"; }
    DisplayServer displayServer() const override { return DisplayServer::wayland; }
    bool appliesTo(const DesktopProbe& probe) const override { return isKwin(probe); }
    // These are the globals isKwin looks for; a change to one list belongs in the other.
    std::vector<std::string_view> telltales() const override
    {
        return {fakeInputGlobal, appMenuGlobal, outputDeviceGlobal};
    }
    const PortProvider* keys() const override { return &fakeInputKeys; }
    const PortProvider* windows() const override { return &scriptWindows; }

    bool build(PortKit& kit) const override
    {
        // The input source keeps only a reference to the shared layouts, so they must live at
        // least as long as it does.
        kit.ports.layouts = &kit.make<KdeLayoutsInputSource>(kdeLayouts(kit));
        kit.ports.hotKey = &kit.make<GlobalShortcutsHotKey>(QDBusConnection::sessionBus());
        kit.ports.keyMonitor = &kit.make<WaylandKeyMonitor>();
        kit.ports.clipboardSnapshot = &clipboardSnapshot(kit, keyboardOnlyClipboardReason);
        return true;
    }
};

} // namespace

const DesktopBackend& kwinBackend()
{
    // Made on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const KwinBackend backend;
    return backend;
}

} // namespace wordlark::wayland
