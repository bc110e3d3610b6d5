#include "x11_backend.h"

#include "desktop_backend.h"
#include "port_kit.h"
#include "x11_accessibility.h"
#include "x11_clipboard_snapshot.h"
#include "x11_display.h"
#include "x11_hot_key.h"
#include "x11_input_source.h"
#include "x11_key_monitor.h"
#include "x11_keystroke.h"
#include "x11_selection_requests.h"
#include "x11_workspace.h"

namespace wordlark::x11 {

namespace {

class X11Backend final : public DesktopBackend {
public:
    std::string_view name() const override { return "x11"; }
    DisplayServer displayServer() const override { return DisplayServer::x11; }
    // Every session has an X server to offer, its own or XWayland.
    bool appliesTo(const DesktopProbe&) const override { return true; }

    bool build(PortKit& kit) const override
    {
        auto connection = X11Display::fromQt();
        if (!connection)
            return false;
        // Made first, it goes last: every X11 port uses it.
        X11Display& display = kit.share(std::move(connection));
        // Who reads the clipboard, as the X server tells.
        const auto& selectionRequests = kit.make<X11SelectionRequests>(display);
        kit.clipboardReader = [&selectionRequests] {
            return selectionRequests.currentRequestor();
        };
        kit.ports.accessibility = &kit.make<X11Accessibility>(display.connection());
        kit.ports.workspace = &kit.make<X11Workspace>(display);
        kit.ports.keystroke = &kit.make<X11Keystroke>(display);
        kit.ports.layouts = &kit.make<X11InputSource>(display);
        kit.ports.hotKey = &kit.make<X11HotKey>(display);
        kit.ports.keyMonitor = &kit.make<X11KeyMonitor>(display);
        kit.ports.clipboardSnapshot = &kit.make<X11ClipboardSnapshot>(display);
        return true;
    }
};

} // namespace

const DesktopBackend& x11Backend()
{
    static const X11Backend backend;
    return backend;
}

} // namespace wordlark::x11
