#pragma once

#include "server_clock.h"
#include "window_reader.h"
#include "workspace_port.h"
#include "x11_connection.h"
#include "xcb_event_filter.h"

#include <QObject>

namespace wordlark::x11 {

// Applications are top-level windows. With an EWMH window manager the
// frontmost one is the root's _NET_ACTIVE_WINDOW, whose changes are reported
// as activations; without one it is the window holding the input focus, and
// only activate() reports anything.
//
// Reports always come on a later turn of the GUI event loop, never inside the
// call or event that caused them.
class X11Workspace final : public WorkspacePort {
public:
    // Must be Qt's own connection: activations arrive among Qt's events.
    explicit X11Workspace(const X11Connection& connection);

    std::optional<TargetApplication> frontmostApplication() override;
    bool isActive(const TargetApplication& target) override;
    bool activate(const TargetApplication& target) override;
    ObserverList<const TargetApplication&>& activations() override { return m_activations; }
    bool reportsActivations() override { return windowManagerPresent(); }

private:
    bool windowManagerPresent() const;
    std::optional<xcb_window_t> activeWindow() const;
    bool requestActivation(xcb_window_t window);
    bool focusDirectly(xcb_window_t window);
    void onEvent(const xcb_generic_event_t& event);
    void report(const TargetApplication& application);

    X11Connection m_x;
    xcb_atom_t m_netActiveWindow;
    xcb_atom_t m_netSupportingWmCheck;
    WindowReader m_windows;
    ServerClock m_clock;
    xcb_window_t m_lastActive = XCB_WINDOW_NONE;
    ObserverList<const TargetApplication&> m_activations;
    QObject m_reportContext; // queued reports die with it
    XcbEventFilter m_filter; // last: its handler uses the members above
};

} // namespace wordlark::x11
