/*
 * Answers questions about windows with blocking requests to the X server and keeps no results
 * between calls. Property replies are checked for type, format and length before their bytes are
 * used, since other clients write them. The application query combines the process id and the
 * class, while the walk to the top-level window climbs one parent per round trip.
 */
#include "window_reader.h"

#include "xcb_reply.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace wordlark::x11 {

namespace {

// Far deeper than any real window tree; guards against a tree that changes
// under the walk.
constexpr int maximumDepth = 64;

std::optional<std::string> className(const xcb_get_property_reply_t& reply)
{
    if (reply.type != XCB_ATOM_STRING || reply.format != 8)
        return std::nullopt;
    const auto* data = static_cast<const char*>(xcb_get_property_value(&reply));
    const std::string_view value(
        data, static_cast<std::size_t>(std::max(0, xcb_get_property_value_length(&reply))));
    // "instance\0class\0": the class is the second string.
    const std::size_t end = value.find('\0');
    // Without a first terminator there is no second string to take.
    if (end == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = value.substr(end + 1);
    // The final terminator may be missing, for instance when the value was cut at the requested
    // length; the rest is then taken whole.
    rest = rest.substr(0, rest.find('\0'));
    if (rest.empty())
        return std::nullopt;
    return std::string(rest);
}

std::int32_t processId(const xcb_get_property_reply_t& reply)
{
    // An absent property still gets a reply, with type None and format 0, so it is this test that
    // turns it into 0.
    if (reply.type != XCB_ATOM_CARDINAL || reply.format != 32 ||
        xcb_get_property_value_length(&reply) < 4)
        return 0;
    std::uint32_t pid = 0;
    std::memcpy(&pid, xcb_get_property_value(&reply), sizeof pid);
    // A value above 2147483647 would turn negative in the signed result, so it is reported as 0,
    // like a missing one.
    return pid > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())
               ? 0
               : static_cast<std::int32_t>(pid);
}

} // namespace

WindowReader::WindowReader(xcb_connection_t* connection, xcb_atom_t netWmPid)
    : m_connection(connection), m_netWmPid(netWmPid)
{
}

bool WindowReader::exists(xcb_window_t window) const
{
    if (window == XCB_WINDOW_NONE)
        return false;
    xcb_generic_error_t* error = nullptr;
    const XcbReply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), &error));
    // An error handed out by xcb is the caller's to free, so it gets an owner even though its
    // content is not examined.
    const XcbReply<xcb_generic_error_t> ownedError(error);
    return reply != nullptr;
}

std::optional<xcb_window_t> WindowReader::windowProperty(xcb_window_t owner,
                                                         xcb_atom_t property) const
{
    xcb_generic_error_t* error = nullptr;
    // Offset and length count 32-bit units, so 0 and 1 ask for just the first window id of the
    // property.
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, owner, property, XCB_ATOM_WINDOW, 0, 1),
        &error));
    const XcbReply<xcb_generic_error_t> ownedError(error);
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    xcb_window_t window = XCB_WINDOW_NONE;
    std::memcpy(&window, xcb_get_property_value(reply.get()), sizeof window);
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    return window;
}

std::optional<TargetApplication> WindowReader::application(xcb_window_t window) const
{
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    // Both requests go out before either reply is awaited: one round trip.
    const auto pidCookie =
        xcb_get_property(m_connection, 0, window, m_netWmPid, XCB_ATOM_CARDINAL, 0, 1);
    // 1024 units of four bytes allow up to 4096 bytes of class text.
    const auto classCookie =
        xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 1024);
    xcb_generic_error_t* pidError = nullptr;
    xcb_generic_error_t* classError = nullptr;
    const XcbReply<xcb_get_property_reply_t> pid(
        xcb_get_property_reply(m_connection, pidCookie, &pidError));
    const XcbReply<xcb_get_property_reply_t> wmClass(
        xcb_get_property_reply(m_connection, classCookie, &classError));
    const XcbReply<xcb_generic_error_t> ownedPidError(pidError);
    const XcbReply<xcb_generic_error_t> ownedClassError(classError);
    // A window without these properties still yields both replies; a null one means the request
    // itself failed, as when the window is gone.
    if (!pid || !wmClass)
        return std::nullopt;
    TargetApplication result;
    result.windowId = window;
    result.processId = processId(*pid);
    result.windowClass = className(*wmClass);
    return result;
}

std::optional<xcb_window_t> WindowReader::topLevel(xcb_window_t window) const
{
    // For a window C inside B inside A, with A a child of the root, the loop queries C, then B,
    // then A, and returns A. The root has no parent and so ends in none.
    for (int depth = 0; depth < maximumDepth && window != XCB_WINDOW_NONE; ++depth) {
        xcb_generic_error_t* error = nullptr;
        const XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), &error));
        const XcbReply<xcb_generic_error_t> ownedError(error);
        if (!tree || tree->parent == XCB_WINDOW_NONE)
            return std::nullopt;
        if (tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
    // Reached when the depth limit runs out, or at once when the given window is None.
    return std::nullopt;
}

} // namespace wordlark::x11
