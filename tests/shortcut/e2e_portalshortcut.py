"""The shortcut through the desktop portal's GlobalShortcuts, against a small portal of the test's
own on the session bus: --shortcut in a Wayland session whose portal offers it; the running
window names its desktop entry to the host registry, makes a session and binds the key with it
as the preferred trigger; the portal's Activated brings the launcher up in front over another
program's window and again sends it down; --shortcut none closes the session. The window runs
on X11 here: only the session's type says Wayland, so that its state can be read."""
import os
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_common import LIMIT, active, fail, minimized, need, open_window, wait_for  # noqa: E402
from shortcut_common import other_window, put_in_front  # noqa: E402

need("xprop", "xdotool", "xmessage", "python3:gi")
from gi.repository import Gio, GLib  # noqa: E402

FRONT = sys.argv[1]
DESKTOP = "/org/freedesktop/portal/desktop"
PORTAL = """<node>
<interface name="org.freedesktop.portal.GlobalShortcuts">
  <method name="CreateSession">
    <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
  </method>
  <method name="BindShortcuts">
    <arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/>
    <arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
    <arg type="o" direction="out"/>
  </method>
  <signal name="Activated">
    <arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/>
  </signal>
  <property name="version" type="u" access="read"/>
</interface>
<interface name="org.freedesktop.host.portal.Registry">
  <method name="Register"><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/></method>
</interface>
</node>"""
SESSION = """<node><interface name="org.freedesktop.portal.Session">
  <method name="Close"/>
</interface></node>"""


class FakePortal:
    """What the program asked of the portal, in order: registered app ids, sessions made,
    shortcuts bound and sessions closed."""

    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        self.registered, self.sessions, self.bound, self.closed = [], [], [], []
        node = Gio.DBusNodeInfo.new_for_xml(PORTAL)
        for interface in node.interfaces:
            self.bus.register_object(DESKTOP, interface, self.call, self.property, None)
        self.session_interface = Gio.DBusNodeInfo.new_for_xml(SESSION).interfaces[0]
        self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "RequestName",
                           GLib.Variant("(su)", ("org.freedesktop.portal.Desktop", 4)), None,
                           Gio.DBusCallFlags.NONE, -1, None)
        self.loop = GLib.MainLoop()
        threading.Thread(target=self.loop.run, daemon=True).start()

    def property(self, connection, sender, path, interface, name):
        return GLib.Variant("u", 1)

    def answer(self, sender, token, results):
        request = f"{DESKTOP}/request/{sender[1:].replace('.', '_')}/{token}"
        GLib.idle_add(lambda: self.bus.emit_signal(
            sender, request, "org.freedesktop.portal.Request", "Response",
            GLib.Variant("(ua{sv})", (0, results))) and False)
        return request

    def call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "Register":
            self.registered.append(parameters[0])
            invocation.return_value(None)
        elif method == "CreateSession":
            options = parameters[0]
            session = (f"{DESKTOP}/session/{sender[1:].replace('.', '_')}/"
                       f"{options['session_handle_token']}")
            self.bus.register_object(session, self.session_interface, self.close, None, None)
            self.sessions.append(session)
            invocation.return_value(GLib.Variant(
                "(o)", (self.answer(sender, options["handle_token"],
                                    {"session_handle": GLib.Variant("s", session)}),)))
        elif method == "BindShortcuts":
            session, shortcuts, _, options = parameters
            self.bound.append((session, shortcuts))
            invocation.return_value(GLib.Variant(
                "(o)", (self.answer(sender, options["handle_token"], {}),)))

    def close(self, connection, sender, path, interface, method, parameters, invocation):
        self.closed.append(path)
        invocation.return_value(None)

    def activate(self, session):
        self.bus.emit_signal(None, DESKTOP, "org.freedesktop.portal.GlobalShortcuts",
                             "Activated", GLib.Variant("(osta{sv})", (session, "toggle", 0, {})))


portal = FakePortal()
folder = tempfile.TemporaryDirectory()
runtime = os.path.join(folder.name, "runtime")
os.mkdir(runtime, 0o700)
home = os.path.join(folder.name, "home")
env = dict(os.environ, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(home, "data"),
           XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CURRENT_DESKTOP="niri",
           XDG_SESSION_TYPE="wayland")
for name in ("DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN", "WAYLAND_DISPLAY", "SWAYSOCK",
             "HYPRLAND_INSTANCE_SIGNATURE"):
    env.pop(name, None)
processes = []


def run(*arguments):
    try:
        done = subprocess.run([FRONT, *arguments], env=env, capture_output=True, text=True,
                              timeout=LIMIT)
    except subprocess.TimeoutExpired:
        fail(f"pellumo {' '.join(arguments)} did not end within {LIMIT} s")
    return done.returncode, done.stdout, done.stderr


try:
    window = subprocess.Popen([FRONT], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    processes.append(window)

    launcher = open_window(window)

    status, out, err = run("--shortcut", "Ctrl+Alt+P")
    if status != 0 or "desktop's global shortcuts" not in out:
        fail(f"--shortcut Ctrl+Alt+P exited {status}: {out}{err}")
    wait_for("the window did not bind the key with the portal", lambda: portal.bound)
    if portal.registered != ["org.pellumo.Pellumo"]:
        fail(f"the host registry was told {portal.registered}")
    session, shortcuts = portal.bound[0]
    if session != portal.sessions[-1]:
        fail(f"bound on {session}, not on the session made, {portal.sessions}")
    if [(id, options.get("preferred_trigger")) for id, options in shortcuts] != \
            [("toggle", "CTRL+ALT+p")]:
        fail(f"bound {shortcuts}")

    put_in_front(other_window(processes))
    # Activated at once, before the launcher may have seen the focus go to the other window.
    portal.activate(session)
    wait_for("Activated did not bring the launcher up in front",
             lambda: active() == launcher and not minimized(launcher))
    portal.activate(session)
    wait_for("Activated again did not send it down", lambda: minimized(launcher))

    status, out, err = run("--shortcut", "none")
    if status != 0:
        fail(f"--shortcut none exited {status}: {err}")
    wait_for("the window did not close its portal session", lambda: portal.closed == [session])
    print("PASS: bound through the portal with the app id registered; Activated toggles the "
          "launcher; none closes the session")
finally:
    for process in processes:
        process.kill()
        process.wait()
    portal.loop.quit()
