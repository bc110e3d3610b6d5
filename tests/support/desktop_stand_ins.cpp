/*
 * Plays GNOME Shell and the desktop portal on the session bus with two Python scripts, which take
 * their settings as arguments. serve() starts a script and returns once its bus name is owned.
 * Each script registers its object before it asks for the name, so a client that sees the name
 * also finds the object.
 */
#include "desktop_stand_ins.h"

#include <stdexcept>
#include <vector>

namespace wordlark::test {

namespace {

const char* const shellScript = R"py(
import sys
from gi.repository import Gio, GLib
node = Gio.DBusNodeInfo.new_for_xml(
    "<node><interface name='org.gnome.Shell'>"
    "<property name='ShellVersion' type='s' access='read'/></interface></node>")
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.register_object("/org/gnome/Shell", node.interfaces[0], None,
                    lambda *arguments: GLib.Variant("s", sys.argv[1]), None)
Gio.bus_own_name_on_connection(bus, "org.gnome.Shell", Gio.BusNameOwnerFlags.NONE, None, None)
GLib.MainLoop().run()
)py";

// Both methods take their options last, so arguments[-1] holds the handle_token. Sender ":1.42"
// with token "t" gives the request path ".../request/1_42/t", which a client can work out and
// listen on before it calls. The path is returned first and the Response signal follows, with 0
// for success; when silent, only the path comes. BindShortcuts reports Ctrl+Alt+W for each
// shortcut asked for, and respond() returns False so that the timer fires once.
const char* const portalScript = R"py(
import sys
from gi.repository import Gio, GLib
manner = sys.argv[1]
delay = int(sys.argv[2])
node = Gio.DBusNodeInfo.new_for_xml(
    "<node><interface name='org.freedesktop.portal.GlobalShortcuts'>"
    "<method name='CreateSession'><arg type='a{sv}' direction='in'/>"
    "<arg type='o' direction='out'/></method>"
    "<method name='BindShortcuts'><arg type='o' direction='in'/>"
    "<arg type='a(sa{sv})' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface></node>")
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
def respond(sender, request, results):
    bus.emit_signal(sender, request, "org.freedesktop.portal.Request", "Response",
                    GLib.Variant("(ua{sv})", (0, results)))
    return False
def call(connection, sender, path, interface, method, parameters, invocation):
    arguments = parameters.unpack()
    request = "/org/freedesktop/portal/desktop/request/%s/%s" % (
        sender[1:].replace(".", "_"), arguments[-1]["handle_token"])
    invocation.return_value(GLib.Variant("(o)", (request,)))
    if manner == "silent":
        return
    if method == "CreateSession":
        respond(sender, request, {"session_handle": GLib.Variant("s", "/session/wordlark")})
        return
    shortcuts = [(name, {"trigger_description": GLib.Variant("s", "Ctrl+Alt+W")})
                 for name, properties in arguments[1]]
    GLib.timeout_add(delay, respond, sender, request,
                     {"shortcuts": GLib.Variant("a(sa{sv})", shortcuts)})
bus.register_object("/org/freedesktop/portal/desktop", node.interfaces[0], call, None, None)
Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop",
                               Gio.BusNameOwnerFlags.NONE, None, None)
GLib.MainLoop().run()
)py";

std::unique_ptr<ChildProcess> serve(const std::vector<std::string>& argv, const std::string& name)
{
    auto process = std::make_unique<ChildProcess>(argv);
    // When the name is not owned within 10 seconds, the exception destroys process, which ends the
    // script too.
    if (runCommand({"gdbus", "wait", "--session", "--timeout", "10", name}).exitCode != 0)
        throw std::runtime_error("the stand-in for " + name + " did not start");
    return process;
}

} // namespace

GnomeShellStandIn::GnomeShellStandIn(const std::string& version)
    : m_process(serve({"/usr/bin/python3", "-c", shellScript, version}, "org.gnome.Shell"))
{
}

// The script compares its first argument only with "silent"; the delay is its second and holds
// back BindShortcuts alone.
PortalStandIn::PortalStandIn(Manner manner, int answerMilliseconds)
    : m_process(
          serve({"/usr/bin/python3", "-c", portalScript,
                 manner == Manner::silent ? "silent" : "asks", std::to_string(answerMilliseconds)},
                "org.freedesktop.portal.Desktop"))
{
}

} // namespace wordlark::test
