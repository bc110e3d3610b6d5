#pragma once

#include "window_reader.h"
#include "workspace_port.h"

#include <QObject>
#include <vector>

namespace wordlark::x11 {

class X11Display;

// Applications are top-level windows. With an EWMH window manager the
// frontmost one is the root's _NET_ACTIVE_WINDOW, whose changes are reported
// as activations; without one it is the window holding the input focus (the
// one under the pointer while the focus is the server's default,
// PointerRoot), and only activate() reports anything. Whether a window
// manager runs is followed, not asked each time: the root's check window
// property and that window's destruction say so.
//
// Reports always come on a later turn of the GUI event loop, never inside the
// call or event that caused them.
//
// A target has caught up once it answers a _NET_WM_PING sent after
// everything else: toolkits answer it in turn with their other events, so the
// requests it made for those (a clipboard client asking the new owner for its
// formats) reached the server, and Wordlark's answers to them went out,
// before the pong is read. A window that does not take pings counts as
// caught up at once. Pongs go to the root, where only clients that select its
// substructure's events hear them; those events are kept from Qt unless it
// asked for them itself.
class X11Workspace final : public WorkspacePort {
public:
    explicit X11Workspace(X11Display& display);

    std::optional<TargetApplication> frontmostApplication() override;
    bool isActive(const TargetApplication& target) override;
    bool isOpen(const TargetApplication& target) override;
    bool activate(const TargetApplication& target) override;
    ObserverList<const TargetApplication&>& activations() override { return m_activations; }
    bool reportsActivations() override { return windowManagerPresent(); }
    bool holdsKeyboard(std::uint64_t windowId) override;
    Subscription whenCaughtUp(const TargetApplication& target, std::function<void()> done) override;
    // Windows of one connection to the server: resource ids share the bits
    // above the server's resource id mask, which tell the client.
    bool belongsToTarget(const TargetApplication& target, std::uint64_t windowId) override;

private:
    bool windowManagerPresent() const { return m_windowManagerCheck != XCB_WINDOW_NONE; }
    void followWindowManager();
    std::optional<xcb_window_t> activeWindow() const;
    bool requestActivation(xcb_window_t window);
    bool focusDirectly(xcb_window_t window);
    bool takesPings(xcb_window_t window) const;
    bool sendPing(xcb_window_t window, xcb_timestamp_t time);
    bool handleEvent(const xcb_generic_event_t& event);
    void followActiveWindow();
    void report(const TargetApplication& application);

    X11Display& m_display;
    xcb_atom_t m_netActiveWindow;
    xcb_atom_t m_netSupportingWmCheck;
    xcb_atom_t m_wmProtocols;
    xcb_atom_t m_netWmPing;
    std::vector<xcb_atom_t> m_windowManagerRequests;
    // Whether pongs reach Wordlark, and whether the root's substructure
    // events are Wordlark's alone, not Qt's.
    bool m_hearsPongs = false;
    bool m_substructureOwn = false;
    ObserverList<xcb_window_t, xcb_timestamp_t> m_pongs;
    WindowReader m_windows;
    xcb_window_t m_lastActive = XCB_WINDOW_NONE;
    // The window manager's check window while one runs, else none.
    xcb_window_t m_windowManagerCheck = XCB_WINDOW_NONE;
    ObserverList<const TargetApplication&> m_activations;
    QObject m_reportContext; // queued reports die with it
    Subscription m_events;   // last: its handler uses the members above
};

} // namespace wordlark::x11
