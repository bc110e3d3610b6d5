/*
 * Runs the target window program as a child process and follows it through files in a temporary
 * folder rather than a pipe or socket. The constructor hands the program its file paths, waits for
 * the ready file with the window id, then asks the X server over a short-lived connection of its
 * own whether the window has become the active one. After that, text() reads what the program last
 * wrote to the same folder.
 */
#include "target_window_process.h"

#include "event_loop.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <xcb/xcb.h>

namespace wordlark::test {

namespace {

// Reads one WINDOW-typed property of a window; XCB_WINDOW_NONE when absent.
xcb_window_t windowProperty(xcb_connection_t* connection, xcb_window_t owner, const char* name)
{
    // The 1 asks only for an atom that already exists. A name no client has interned comes back as
    // XCB_ATOM_NONE, so no window can carry that property.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr);
    xcb_window_t value = XCB_WINDOW_NONE;
    if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, owner, atom->atom, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        // The length is in bytes: 4 is exactly one 32-bit window id. A property that is absent or
        // of another type has length 0 and leaves the value at XCB_WINDOW_NONE.
        if (property != nullptr && xcb_get_property_value_length(property) == 4)
            std::memcpy(&value, xcb_get_property_value(property), sizeof value);
        std::free(property);
    }
    std::free(atom);
    return value;
}

// A window id in a property can outlive its window. For a destroyed window the server answers with
// an error, which arrives here as a null reply.
bool windowExists(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool exists = attributes != nullptr;
    std::free(attributes);
    return exists;
}

// With a window manager running, waits until it has given the new window the
// focus it gives every new window, so that this cannot land later, on top of
// an activation the test asks for.
void waitForWindowManagerFocus(xcb_window_t window)
{
    // xcb_connect returns an object even when it fails, so the error check comes before any use
    // and the disconnect runs on both paths.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const xcb_window_t check = windowProperty(connection, root, "_NET_SUPPORTING_WM_CHECK");
        // Without a live window manager nobody would update _NET_ACTIVE_WINDOW and the wait could
        // only run out. The result of the wait is not looked at.
        if (check != XCB_WINDOW_NONE && windowExists(connection, check))
            spinUntil(
                [&] { return windowProperty(connection, root, "_NET_ACTIVE_WINDOW") == window; });
    }
    xcb_disconnect(connection);
}

} // namespace

TargetWindowProcess::TargetWindowProcess(const std::string& className) : m_className(className)
{
    const auto ready = m_folder.path() / "ready";
    m_process = std::make_unique<ChildProcess>(std::vector<std::string>{
        WORDLARK_TARGET_WINDOW, "--class", className, "--title", className + " window", "--text",
        (m_folder.path() / "text").string(), "--ready", ready.string(), "--events",
        eventsFile().string()});
    m_pid = m_process->pid();
    // An early exit of the program ends the wait too, so the ready file is read again to tell the
    // two outcomes apart.
    if (!spinUntil([&] { return !readFile(ready).empty() || !m_process->isRunning(); },
                   std::chrono::seconds(30)) ||
        readFile(ready).empty())
        throw std::runtime_error("the target window " + className + " did not appear");
    m_windowId = static_cast<std::uint32_t>(std::stoul(readFile(ready)));
    waitForWindowManagerFocus(m_windowId);
}

TargetApplication TargetWindowProcess::application() const
{
    return TargetApplication{m_windowId, static_cast<std::int32_t>(m_pid), m_className};
}

std::string TargetWindowProcess::text() const
{
    return readFile(m_folder.path() / "text");
}

std::filesystem::path TargetWindowProcess::eventsFile() const
{
    return m_folder.path() / "events";
}

// The process object and the folder stay, so the files can still be read afterwards.
void TargetWindowProcess::quit()
{
    m_process->stop();
}

} // namespace wordlark::test
