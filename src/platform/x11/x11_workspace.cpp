#include "x11_workspace.h"

#include "x11_display.h"
#include "xcb_reply.h"

#include <QMetaObject>
#include <algorithm>
#include <vector>

namespace wordlark::x11 {

namespace {

// _NET_ACTIVE_WINDOW source indication: a pager or other direct user action,
// which window managers obey without focus-stealing prevention.
constexpr std::uint32_t sourceIndicationPager = 2;

// The client messages EWMH and ICCCM define as requests to the window
// manager, and the one openbox and KWin send about iconified windows.
std::vector<xcb_atom_t> windowManagerRequests(X11Display& display)
{
    std::vector<xcb_atom_t> atoms;
    for (const char* name :
         {"_NET_ACTIVE_WINDOW", "_NET_CLOSE_WINDOW", "_NET_WM_STATE", "_NET_MOVERESIZE_WINDOW",
          "_NET_WM_MOVERESIZE", "_NET_RESTACK_WINDOW", "_NET_REQUEST_FRAME_EXTENTS",
          "_NET_WM_DESKTOP", "_NET_CURRENT_DESKTOP", "_NET_NUMBER_OF_DESKTOPS",
          "_NET_DESKTOP_VIEWPORT", "_NET_DESKTOP_GEOMETRY", "_NET_SHOWING_DESKTOP",
          "_NET_WM_FULLSCREEN_MONITORS", "WM_CHANGE_STATE", "_KDE_WM_CHANGE_STATE"})
        atoms.push_back(display.atom(name));
    return atoms;
}

bool fitsWindowId(std::uint64_t id)
{
    return id != XCB_WINDOW_NONE && id <= 0xffffffffu;
}

} // namespace

X11Workspace::X11Workspace(X11Display& display)
    : m_display(display), m_netActiveWindow(display.atom("_NET_ACTIVE_WINDOW")),
      m_netSupportingWmCheck(display.atom("_NET_SUPPORTING_WM_CHECK")),
      m_wmProtocols(display.atom("WM_PROTOCOLS")), m_netWmPing(display.atom("_NET_WM_PING")),
      m_windowManagerRequests(windowManagerRequests(display)),
      m_windows(display.connection(), display.atom("_NET_WM_PID")),
      m_events(display.subscribeEvents(
          [this](const xcb_generic_event_t& event) { return handleEvent(event); }))
{
    xcb_connection_t* connection = display.connection();
    const xcb_window_t root = display.root();
    // The root's event mask is per client and Qt has its own bits there: add
    // PropertyChange (activations) and SubstructureNotify (pongs) to them
    // instead of replacing them.
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, root), nullptr));
    if (attributes) {
        const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE |
                                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        const XcbReply<xcb_generic_error_t> error(xcb_request_check(
            connection,
            xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask)));
        // Without the events there are no reports, no pongs and no window
        // manager that starts later, nothing worse.
        m_hearsPongs = !error;
        m_substructureOwn =
            !error && (attributes->your_event_mask & XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY) == 0;
    }
    followWindowManager();
    // A window manager that was restarted may leave the id of a window long
    // gone there, which the server hands out again: a new window with that id
    // coming to the front would then look like no change.
    m_lastActive = m_windows.windowProperty(root, m_netActiveWindow).value_or(XCB_WINDOW_NONE);
    if (m_lastActive != XCB_WINDOW_NONE && !m_windows.exists(m_lastActive))
        m_lastActive = XCB_WINDOW_NONE;
}

std::optional<TargetApplication> X11Workspace::frontmostApplication()
{
    const auto window = activeWindow();
    return window ? m_windows.application(*window) : std::nullopt;
}

bool X11Workspace::isActive(const TargetApplication& target)
{
    // The state now, not a change: the window manager sends nothing when the
    // window already is active.
    const auto front = frontmostApplication();
    return front && front->isSameApplication(target);
}

bool X11Workspace::isOpen(const TargetApplication& target)
{
    return fitsWindowId(target.windowId) &&
           m_windows.exists(static_cast<xcb_window_t>(target.windowId));
}

bool X11Workspace::activate(const TargetApplication& target)
{
    if (!fitsWindowId(target.windowId))
        return false;
    const auto window = static_cast<xcb_window_t>(target.windowId);
    if (!m_windows.exists(window))
        return false;
    if (windowManagerPresent()) {
        if (!requestActivation(window))
            return false;
        // Whatever the last value seen, the target's coming is reported: a
        // change away from it may still be queued, read too late to be seen.
        m_lastActive = XCB_WINDOW_NONE;
        return true;
    }
    if (!focusDirectly(window))
        return false;
    // Nobody else will announce it.
    report(target);
    return true;
}

bool X11Workspace::holdsKeyboard(std::uint64_t windowId)
{
    if (!fitsWindowId(windowId))
        return false;
    xcb_connection_t* connection = m_display.connection();
    const XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return false;
    return focus->focus == windowId || m_windows.topLevel(focus->focus) == windowId;
}

Subscription X11Workspace::whenCaughtUp(const TargetApplication& target, std::function<void()> done)
{
    const auto window = static_cast<xcb_window_t>(target.windowId);
    if (!m_hearsPongs || !fitsWindowId(target.windowId) || !takesPings(window)) {
        done();
        return {};
    }
    // The time tells this ping from the window manager's own.
    const xcb_timestamp_t time = m_display.serverTime();
    if (time == XCB_CURRENT_TIME || !sendPing(window, time)) {
        done();
        return {};
    }
    return m_pongs.add(
        [window, time, done = std::move(done)](xcb_window_t from, xcb_timestamp_t answered) {
            if (from == window && answered == time)
                done();
        });
}

bool X11Workspace::belongsToTarget(const TargetApplication& target, std::uint64_t windowId)
{
    if (!fitsWindowId(target.windowId) || !fitsWindowId(windowId))
        return false;
    const std::uint32_t clientBits = ~xcb_get_setup(m_display.connection())->resource_id_mask;
    return (static_cast<std::uint32_t>(target.windowId) & clientBits) ==
           (static_cast<std::uint32_t>(windowId) & clientBits);
}

bool X11Workspace::takesPings(xcb_window_t window) const
{
    xcb_connection_t* connection = m_display.connection();
    const XcbReply<xcb_get_property_reply_t> protocols(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, m_wmProtocols, XCB_ATOM_ATOM, 0, 64),
        nullptr));
    if (!protocols || protocols->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(protocols.get()));
    const auto count = static_cast<std::size_t>(xcb_get_property_value_length(protocols.get())) /
                       sizeof(xcb_atom_t);
    return std::find(atoms, atoms + count, m_netWmPing) != atoms + count;
}

bool X11Workspace::sendPing(xcb_window_t window, xcb_timestamp_t time)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = m_wmProtocols;
    message.data.data32[0] = m_netWmPing;
    message.data.data32[1] = time;
    message.data.data32[2] = window;
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(
        m_display.connection(),
        xcb_send_event_checked(m_display.connection(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&message))));
    return !error;
}

void X11Workspace::followWindowManager()
{
    // A window manager that quit may leave the property behind; its check
    // window goes with it, and the destruction is heard from the moment the
    // window's events are selected. One gone before that refuses the
    // selection.
    m_windowManagerCheck = XCB_WINDOW_NONE;
    const auto check = m_windows.windowProperty(m_display.root(), m_netSupportingWmCheck);
    if (!check)
        return;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(
        m_display.connection(), xcb_change_window_attributes_checked(m_display.connection(), *check,
                                                                     XCB_CW_EVENT_MASK, &mask)));
    if (!error)
        m_windowManagerCheck = *check;
}

std::optional<xcb_window_t> X11Workspace::activeWindow() const
{
    if (windowManagerPresent())
        return m_windows.windowProperty(m_display.root(), m_netActiveWindow);
    xcb_connection_t* connection = m_display.connection();
    const XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!focus || focus->focus == XCB_WINDOW_NONE)
        return std::nullopt;
    // The server's default: keys go to the window under the pointer.
    if (focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == m_display.root()) {
        const XcbReply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(
            connection, xcb_query_pointer(connection, m_display.root()), nullptr));
        if (!pointer || !pointer->same_screen || pointer->child == XCB_WINDOW_NONE)
            return std::nullopt;
        return pointer->child;
    }
    return m_windows.topLevel(focus->focus);
}

bool X11Workspace::requestActivation(xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = m_netActiveWindow;
    message.data.data32[0] = sourceIndicationPager;
    message.data.data32[1] = m_display.serverTime();
    message.data.data32[2] = XCB_WINDOW_NONE;
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(
        m_display.connection(), xcb_send_event_checked(m_display.connection(), 0, m_display.root(),
                                                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                                       reinterpret_cast<const char*>(&message))));
    return !error;
}

bool X11Workspace::focusDirectly(xcb_window_t window)
{
    const std::uint32_t stackMode = XCB_STACK_MODE_ABOVE;
    const auto raise = xcb_configure_window_checked(m_display.connection(), window,
                                                    XCB_CONFIG_WINDOW_STACK_MODE, &stackMode);
    const auto focus = xcb_set_input_focus_checked(m_display.connection(), XCB_INPUT_FOCUS_PARENT,
                                                   window, m_display.serverTime());
    const XcbReply<xcb_generic_error_t> raiseError(
        xcb_request_check(m_display.connection(), raise));
    const XcbReply<xcb_generic_error_t> focusError(
        xcb_request_check(m_display.connection(), focus));
    // A window that cannot be raised still takes the keystroke; one that cannot
    // take the focus (unmapped, say) does not.
    return !focusError;
}

bool X11Workspace::handleEvent(const xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (notify.window == m_display.root() && notify.atom == m_netActiveWindow)
            followActiveWindow();
        else if (notify.window == m_display.root() && notify.atom == m_netSupportingWmCheck)
            followWindowManager();
        return false; // Qt watches the same property changes
    }
    case XCB_CLIENT_MESSAGE: {
        const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
        if (message.window == m_display.root() && message.type == m_wmProtocols &&
            message.format == 32 && message.data.data32[0] == m_netWmPing) {
            const xcb_window_t from = message.data.data32[2];
            const xcb_timestamp_t time = message.data.data32[1];
            QMetaObject::invokeMethod(
                &m_reportContext, [this, from, time] { m_pongs.notify(from, time); },
                Qt::QueuedConnection);
            return false;
        }
        // Requests to the window manager are sent to the root's substructure,
        // whatever window they name (Qt's own among them); Qt, which did not
        // ask to hear them, would warn of each.
        return m_substructureOwn && (event.response_type & 0x80) != 0 &&
               std::find(m_windowManagerRequests.begin(), m_windowManagerRequests.end(),
                         message.type) != m_windowManagerRequests.end();
    }
    case XCB_CREATE_NOTIFY:
    case XCB_DESTROY_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
    case XCB_CIRCULATE_NOTIFY: {
        // Each begins with the window it was reported on and the one it is
        // about; Qt would take the root's own as changes of the screen.
        const auto& notify = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
        if ((event.response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
            notify.window == m_windowManagerCheck)
            m_windowManagerCheck = XCB_WINDOW_NONE;
        return m_substructureOwn && notify.event == m_display.root() &&
               notify.window != m_display.root();
    }
    default:
        return false;
    }
}

void X11Workspace::followActiveWindow()
{
    // The value now, which may be newer than this event: window managers may
    // write the same value twice or pass through None between two windows.
    const xcb_window_t active =
        m_windows.windowProperty(m_display.root(), m_netActiveWindow).value_or(XCB_WINDOW_NONE);
    if (active == m_lastActive)
        return;
    m_lastActive = active;
    if (active == XCB_WINDOW_NONE || !windowManagerPresent())
        return;
    if (const auto application = m_windows.application(active))
        report(*application);
}

void X11Workspace::report(const TargetApplication& application)
{
    QMetaObject::invokeMethod(
        &m_reportContext, [this, application] { m_activations.notify(application); },
        Qt::QueuedConnection);
}

} // namespace wordlark::x11
