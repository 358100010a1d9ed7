"""A StatusNotifierWatcher of the test's own on the session bus, with a host registered, as a
panel that shows StatusNotifierItems has. Prints "ready" once it owns its name, then
"registered BUS PATH" for each item that registers; ends on SIGTERM."""
import signal
import sys

from gi.repository import Gio, GLib

XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""
items = []


def call(connection, sender, path, interface, method, parameters, invocation):
    if method == "RegisterStatusNotifierItem":
        service = parameters.unpack()[0]
        # An item names its bus name, or only its object path on the caller's connection.
        bus, item_path = (sender, service) if service.startswith("/") else (service,
                                                                            "/StatusNotifierItem")
        items.append(f"{bus}{item_path}")
        print(f"registered {bus} {item_path}", flush=True)
        connection.emit_signal(None, path, interface, "StatusNotifierItemRegistered",
                               GLib.Variant("(s)", (items[-1],)))
    invocation.return_value(None)


def get(connection, sender, path, interface, name):
    return {"RegisteredStatusNotifierItems": GLib.Variant("as", items),
            "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
            "ProtocolVersion": GLib.Variant("i", 0)}[name]


def main():
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.register_object("/StatusNotifierWatcher", Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0],
                        call, get, None)
    owned = Gio.bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher",
                                           Gio.BusNameOwnerFlags.NONE,
                                           lambda *_: print("ready", flush=True),
                                           lambda *_: sys.exit("the watcher's name is taken"))
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()
    Gio.bus_unown_name(owned)


main()
