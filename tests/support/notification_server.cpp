/*
 * Runs a Python child that owns the notification name on the session bus and appends each Notify
 * call to a file, which the C++ side reads back and splits into fields. That file is the only
 * channel between the two, and every query parses it afresh from the start. The child finds the
 * bus through the environment, so a session bus must be running and named there before the object
 * is made.
 */
#include "notification_server.h"

#include "wait_until.h"

#include <sstream>
#include <stdexcept>

namespace wordlark::test {

namespace {

// The Notifications interface's Notify, from Python's GLib bindings: one
// record per call, its fields separated by unit separators, records by
// record separators, so that line breaks in a body survive.
const char* const serverScript = R"py(
import sys
from gi.repository import Gio, GLib
node = Gio.DBusNodeInfo.new_for_xml(
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/>"
    "<arg type='i' direction='in'/><arg type='u' direction='out'/></method>"
    "</interface></node>")
count = 0
def call(connection, sender, path, interface, method, parameters, invocation):
    global count
    count += 1
    app, _, _, summary, body, _, _, _ = parameters.unpack()
    with open(sys.argv[1], "a", encoding="utf-8") as log:
        log.write(app + "\x1f" + summary + "\x1f" + body + "\x1e")
    invocation.return_value(GLib.Variant("(u)", (count,)))
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.register_object("/org/freedesktop/Notifications", node.interfaces[0], call, None, None)
Gio.bus_own_name_on_connection(bus, "org.freedesktop.Notifications",
                               Gio.BusNameOwnerFlags.NONE, None, None)
GLib.MainLoop().run()
)py";

// A separator at the end adds no empty last part, because getline stops at the end of the text:
// "a;b;" split at ';' gives a and b, and an empty text gives no parts.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        parts.push_back(part);
    return parts;
}

} // namespace

NotificationServer::NotificationServer()
{
    const auto record = m_folder.path() / "notifications";
    m_server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", "-c", serverScript, record.string()});
    // The script registers its object before it asks for the name, so once the name has an owner,
    // a Notify call finds its handler.
    if (runCommand(
            {"gdbus", "wait", "--session", "--timeout", "10", "org.freedesktop.Notifications"})
            .exitCode != 0)
        throw std::runtime_error("the notification server did not start");
}

NotificationServer::~NotificationServer() = default;

std::vector<NotificationServer::Notification> NotificationServer::received() const
{
    std::vector<Notification> notifications;
    for (const std::string& entry : split(readFile(m_folder.path() / "notifications"), '\x1e')) {
        const auto fields = split(entry, '\x1f');
        // An empty body leaves the entry ending in a separator, so split returns two fields, not
        // three; the size checks turn the absent one into an empty string.
        notifications.push_back({fields.size() > 0 ? fields[0] : std::string(),
                                 fields.size() > 1 ? fields[1] : std::string(),
                                 fields.size() > 2 ? fields[2] : std::string()});
    }
    return notifications;
}

bool NotificationServer::waitForNotifications(std::size_t count) const
{
    // Counts from the server's start, not from the last call: after one notification, waiting for
    // the next takes a count of 2.
    return waitUntil([&] { return received().size() >= count; });
}

} // namespace wordlark::test
