"""The shortcut on KWin (Wayland), with KWin's own kglobalaccel: --shortcut registers the key under
the desktop entry; invoking it over kglobalaccel's D-Bus interface runs the entry's Toggle action,
which KWin starts with an activation token for the front to pass on: the launcher behind another
program's window comes up active in front of it, goes down when invoked again, and comes back
active a third time.
Usage: wayland_kdeshortcut.py PELLUMO OTHER_WINDOW_PROGRAM"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_common import LIMIT, fail, need, wait_for  # noqa: E402

need("gdbus")
FRONT, OTHER = os.path.realpath(sys.argv[1]), sys.argv[2]
root = tempfile.mkdtemp()
tokens = os.path.join(root, "tokens")

# KWin tells which window is active through a script of the test's, which prints to its log.
KWIN_SCRIPT = """
function tell(what, window) { print("pellumo-key " + what + " pid=" + (window ? window.pid : 0)); }
workspace.clientActivated.connect(function (window) { tell("active", window); });
function watch(window) {
    window.clientMinimized.connect(function () { tell("minimized", window); });
    window.clientUnminimized.connect(function () { tell("restored", window); });
}
workspace.clientList().forEach(watch);
workspace.clientAdded.connect(watch);
workspace.clientRemoved.connect(function (window) { tell("gone", window); });
print("pellumo-key ready");
"""


def events():
    with open(os.environ["PELLUMO_COMPOSITOR_LOG"], errors="replace") as log:
        return re.findall(r"pellumo-key (\w+)(?: pid=(\d+))?", log.read())


def gdbus(dest, path, method, *arguments):
    done = subprocess.run(["gdbus", "call", "--session", "--dest", dest, "--object-path", path,
                           "--method", method, *arguments], capture_output=True, text=True,
                          timeout=LIMIT)
    return done.returncode == 0, done.stdout + done.stderr


def active(pid):
    last = [int(p) for what, p in events() if what == "active"]
    return bool(last) and last[-1] == pid


def put_down(pid):
    states = [what for what, p in events() if p == str(pid) and
              what in ("minimized", "restored", "gone", "active")]
    return bool(states) and states[-1] in ("minimized", "gone")


def invoke():
    ok, said = gdbus("org.kde.kglobalaccel", "/component/org_pellumo_Pellumo_desktop",
                     "org.kde.kglobalaccel.Component.invokeShortcut", "Toggle")
    if not ok:
        fail(f"invokeShortcut: {said}")


def handed():
    with open(tokens) as file:
        return [line.strip() for line in file]


# The desktop entry as installed, its Toggle action noting the token KWin starts it with.
toggle = os.path.join(root, "toggle")
with open(toggle, "w") as script:
    script.write(f"#!/bin/sh\necho \"$XDG_ACTIVATION_TOKEN\" >> '{tokens}'\n"
                 f"exec '{FRONT}' --toggle\n")
os.chmod(toggle, 0o755)
open(tokens, "w").close()
applications = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
os.makedirs(applications, exist_ok=True)
with open(os.path.join(applications, "org.pellumo.Pellumo.desktop"), "w") as entry:
    entry.write(f"[Desktop Entry]\nType=Application\nName=Pellumo\nExec={FRONT}\n"
                f"Actions=Toggle;\n\n[Desktop Action Toggle]\nName=Show or hide\nExec={toggle}\n")
env = {k: v for k, v in os.environ.items() if k not in ("XDG_ACTIVATION_TOKEN",
                                                        "DESKTOP_STARTUP_ID")}
env.update(XDG_CURRENT_DESKTOP="KDE")

script_file = os.path.join(root, "key.js")
with open(script_file, "w") as file:
    file.write(KWIN_SCRIPT)
ok, out = wait_for("KWin did not load the script", lambda: (lambda r: r if r[0] else None)(
    gdbus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.loadScript", script_file,
          "pellumo-key")))
number = re.search(r"-?\d+", out)
if not number or not any(gdbus("org.kde.KWin", path, "org.kde.kwin.Script.run")[0]
                         for path in (f"/Scripting/Script{number.group()}",
                                      f"/{number.group()}")):
    fail(f"KWin did not run the script: {out}")
wait_for("the KWin script did not start", lambda: ("ready", "") in events())
wait_for("KWin's kglobalaccel did not take its name on the bus",
         lambda: "true" in gdbus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                 "org.freedesktop.DBus.NameHasOwner", "org.kde.kglobalaccel")[1])

launcher = other = None
try:
    # The window stays up, behind the other one.
    launcher = subprocess.Popen([FRONT], env=env)
    wait_for("the launcher did not come up active", lambda: active(launcher.pid))
    done = subprocess.run([FRONT, "--shortcut", "Ctrl+Alt+P"], env=env, capture_output=True,
                          text=True, timeout=LIMIT)
    if done.returncode != 0 or "KDE's global shortcuts" not in done.stdout:
        fail(f"--shortcut Ctrl+Alt+P exited {done.returncode}: {done.stdout}{done.stderr}")
    other = subprocess.Popen([OTHER, "other"], env=env)
    wait_for("the other program's window did not take the focus", lambda: active(other.pid))

    invoke()
    wait_for("the key did not bring the launcher up active", lambda: active(launcher.pid))
    if not handed() or not all(handed()):
        fail(f"KWin started the Toggle action without an activation token: {handed()}")
    invoke()
    wait_for("the key again did not put the launcher down", lambda: put_down(launcher.pid))
    invoke()
    wait_for("the key a third time did not bring the launcher back active",
             lambda: active(launcher.pid) and not put_down(launcher.pid))
finally:
    for process in (launcher, other):
        if process and process.poll() is None:
            process.terminate()
            process.wait(timeout=30)
print("PASS: on KWin, the key registered with its kglobalaccel, invoked, starts the Toggle "
      "action with an activation token, bringing the launcher up active and down again")
