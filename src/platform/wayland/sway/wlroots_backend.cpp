/*
 * Describes the back-end for compositors that announce both the foreign-toplevel and the virtual
 * keyboard protocol. The probe's globals decide whether it applies; build() then fills the kit
 * with the ports, choosing the layout port by whether sway's socket path is known. The back-end
 * holds no state of its own, so one constant instance serves every caller.
 */
#include "wlroots_backend.h"

#include "compositor_hot_key.h"
#include "desktop_backend.h"
#include "desktop_probe.h"
#include "port_kit.h"
#include "sway_input_source.h"
#include "sway_ipc.h"
#include "unavailable_clipboard_snapshot.h"
#include "unavailable_input_source.h"
#include "wayland_key_monitor.h"
#include "wayland_port_providers.h"

namespace wordlark::wayland {

namespace {

constexpr std::string_view foreignToplevelGlobal = "zwlr_foreign_toplevel_manager_v1";
constexpr std::string_view virtualKeyboardGlobal = "zwp_virtual_keyboard_manager_v1";

class WlrootsBackend final : public DesktopBackend {
public:
    std::string_view name() const override { return "wlroots"; }
    DisplayServer displayServer() const override { return DisplayServer::wayland; }
    bool appliesTo(const DesktopProbe& probe) const override
    {
        // The probe's Wayland part is tested first, because offers() is called through it. One of
        // the two globals alone is not enough.
        return probe.wayland && probe.wayland->offers(foreignToplevelGlobal) &&
               probe.wayland->offers(virtualKeyboardGlobal);
    }
    std::vector<std::string_view> telltales() const override
    {
        // The same two globals that appliesTo() requires; keep both lists in step.
        return {foreignToplevelGlobal, virtualKeyboardGlobal};
    }
    const PortProvider* keys() const override { return &virtualKeyboardKeys(); }
    const PortProvider* windows() const override { return &foreignToplevelWindows(); }

    // A missing layout switch does not make the build fail: the port that stands in carries the
    // reason.
    bool build(PortKit& kit) const override
    {
        // Layouts are switched through sway's IPC; other wlroots compositors
        // offer no common way.
        if (auto socket = SwayIpc::socketPathFromEnvironment())
            kit.ports.layouts = &kit.make<SwayInputSource>(std::move(socket));
        else
            kit.ports.layouts = &kit.make<UnavailableInputSource>(
                "This compositor offers no way to switch the keyboard layout: the panel keeps "
                "the one in use.");
        kit.ports.hotKey = &kit.make<CompositorHotKey>();
        kit.ports.keyMonitor = &kit.make<WaylandKeyMonitor>();
        kit.ports.clipboardSnapshot = &clipboardSnapshot(kit, keyboardOnlyClipboardReason);
        return true;
    }
};

} // namespace

const DesktopBackend& wlrootsBackend()
{
    // Made on the first call and kept until the program ends, so the reference stays valid.
    static const WlrootsBackend backend;
    return backend;
}

} // namespace wordlark::wayland
