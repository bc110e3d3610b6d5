/*
 * Starts a private Xvfb on a display number the server picks itself, points DISPLAY at it and can
 * run a window manager there. The number comes back through a pipe, so construction blocks until
 * Xvfb has reported it or exited. Starting a window manager then polls over short-lived xcb
 * connections, first for its announcement and next for proof that it reparents a new window. A
 * step that fails or takes too long throws std::runtime_error. Teardown ends the window manager
 * before the server and puts DISPLAY back, which is state of the whole process.
 */
#include "x_server.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace wordlark::test {

namespace {

using Clock = std::chrono::steady_clock;

// Whether an EWMH window manager is running: _NET_SUPPORTING_WM_CHECK on the
// root names a window that exists.
bool windowManagerRunning(const std::string& display)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool running = false;
    // xcb_connect returns an object even when it fails, so the error is asked for separately and
    // the disconnect at the end runs on both paths.
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        // The 1 is only_if_exists: the atom stays XCB_ATOM_NONE until some client has created the
        // name, which already answers "not running".
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
        if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
            xcb_get_property_reply_t* property = xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
                nullptr);
            // The length is in bytes, so 4 means exactly one 32-bit window id; a property that is
            // not set has length 0.
            if (property != nullptr && xcb_get_property_value_length(property) == 4) {
                const auto window =
                    *static_cast<const xcb_window_t*>(xcb_get_property_value(property));
                // The property can outlive the window manager that set it. Only a window that
                // still exists gives a reply; for a stale id the reply is null.
                xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                    connection, xcb_get_window_attributes(connection, window), nullptr);
                running = attributes != nullptr;
                std::free(attributes);
            }
            std::free(property);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return running;
}

// Polls every 20 ms until the check gives the wanted answer. The deadline is looked at only after
// a failed check, so there is at least one check before it throws.
void waitFor(bool wanted, const std::string& display)
{
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (windowManagerRunning(display) != wanted) {
        if (Clock::now() > deadline)
            throw std::runtime_error("the window manager did not change state on " + display);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Whether the window manager takes new windows under its wing: openbox
// announces itself before it manages windows, and a window mapped in between
// is never shown. A probe window is mapped until openbox reparents it into a
// frame.
bool windowManagerManagesWindows(const std::string& display)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool managed = false;
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t probe = xcb_generate_id(connection);
        // Without this mask on the probe, the ReparentNotify that the loop below looks for would
        // not be delivered to this connection.
        const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                          &events);
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        // Mapping a window that is already mapped does nothing, so each 500 ms round ends with an
        // unmap. The next map is then a fresh request that the window manager can pick up.
        while (!managed && Clock::now() < deadline) {
            xcb_map_window(connection, probe);
            xcb_flush(connection);
            const auto retry = Clock::now() + std::chrono::milliseconds(500);
            while (!managed && Clock::now() < retry) {
                xcb_generic_event_t* event = xcb_poll_for_event(connection);
                if (event == nullptr) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                // The top bit marks events sent by another client through SendEvent; masking it
                // leaves the plain event type.
                managed = (event->response_type & 0x7f) == XCB_REPARENT_NOTIFY;
                std::free(event);
            }
            if (!managed)
                xcb_unmap_window(connection, probe);
        }
        xcb_destroy_window(connection, probe);
        xcb_flush(connection);
    }
    xcb_disconnect(connection);
    return managed;
}

} // namespace

XServer::XServer() : XServer(Options{}) {}

XServer::XServer(Options options)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    // Xvfb writes the display number it picked to this descriptor once it
    // accepts connections; the write end is inherited without close-on-exec.
    std::vector<std::string> argv = {"Xvfb",      "-displayfd", std::to_string(pipeFds[1]),
                                     "-screen",   "0",          "1280x800x24",
                                     "-nolisten", "tcp",        "-noreset"};
    if (!options.withXtest) {
        argv.push_back("-extension");
        argv.push_back("XTEST");
    }
    m_server = std::make_unique<ChildProcess>(argv);
    ::close(pipeFds[1]);
    // The parent's write end is closed by now, so if Xvfb exits without an answer the read sees
    // end of file instead of blocking for good. The bytes "7\n" give "7", and the display ":7".
    std::string number;
    char c = 0;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(pipeFds[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start");
    m_display = ":" + number;

    // An unset DISPLAY and an empty one are kept apart, so that the destructor knows whether to
    // restore or unset it.
    if (const char* previous = std::getenv("DISPLAY")) {
        m_hadDisplay = true;
        m_previousDisplay = previous;
    }
    ::setenv("DISPLAY", m_display.c_str(), 1);
    // The window manager's command names no display, so DISPLAY has to be set before this.
    if (options.withWindowManager)
        startWindowManager();
}

XServer::~XServer()
{
    // The window manager is a client of the server and therefore goes first.
    m_windowManager.reset();
    m_server.reset();
    if (m_hadDisplay)
        ::setenv("DISPLAY", m_previousDisplay.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

void XServer::startWindowManager(const std::vector<std::string>& command)
{
    // A second call does nothing while one is held, even when it names another command.
    if (m_windowManager)
        return;
    m_windowManager = std::make_unique<ChildProcess>(command);
    waitFor(true, m_display);
    if (!windowManagerManagesWindows(m_display))
        throw std::runtime_error(command.front() + " does not manage windows on " + m_display);
}

void XServer::stopWindowManager()
{
    if (!m_windowManager)
        return;
    // Dropping the pointer first also lets startWindowManager start a new one later.
    m_windowManager.reset();
    waitFor(false, m_display);
}

} // namespace wordlark::test
