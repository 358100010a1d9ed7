"""The shortcut on KDE through kglobalaccel, with a running window on Xvfb and openbox: after
--shortcut, invoking the key over kglobalaccel's D-Bus interface runs the desktop entry's Toggle
action, which brings the launcher up in front over another program's window and again sends it
down; the key pressed, which kglobalaccel takes on X11 itself, brings it back."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_common import LIMIT, active, fail, minimized, need, open_window, wait_for  # noqa: E402
from shortcut_common import other_window, put_in_front  # noqa: E402

need("xprop", "xdotool", "xmessage", "gdbus", "kglobalaccel5")
FRONT = os.path.realpath(sys.argv[1])
folder = tempfile.TemporaryDirectory()
runtime = os.path.join(folder.name, "runtime")
os.mkdir(runtime, 0o700)
home = os.path.join(folder.name, "home")
applications = os.path.join(home, "data", "applications")
os.makedirs(applications)
env = dict(os.environ, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(home, "data"),
           XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CURRENT_DESKTOP="KDE")
for name in ("DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN", "WAYLAND_DISPLAY", "SWAYSOCK",
             "HYPRLAND_INSTANCE_SIGNATURE"):
    env.pop(name, None)
# The desktop entry as installed, with the front of this build.
with open(os.path.join(applications, "org.pellumo.Pellumo.desktop"), "w",
          encoding="utf-8") as entry:
    entry.write(f"""[Desktop Entry]
Type=Application
Name=Pellumo
Exec={FRONT}
Actions=Toggle;

[Desktop Action Toggle]
Name=Show or hide
Exec={FRONT} --toggle
""")
processes = []


def start(command):
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    processes.append(process)
    return process


def run(*command):
    try:
        done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=LIMIT)
    except subprocess.TimeoutExpired:
        fail(f"{' '.join(command)} did not end within {LIMIT} s")
    return done.returncode, done.stdout, done.stderr


def invoke():
    status, out, err = run("gdbus", "call", "--session", "--dest", "org.kde.kglobalaccel",
                           "--object-path", "/component/org_pellumo_Pellumo_desktop", "--method",
                           "org.kde.kglobalaccel.Component.invokeShortcut", "Toggle")
    if status != 0:
        fail(f"invokeShortcut: {err}")


try:
    service = start(["kglobalaccel5"])
    wait_for("kglobalaccel did not take its name on the bus",
             lambda: "true" in run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                                   "--object-path", "/org/freedesktop/DBus", "--method",
                                   "org.freedesktop.DBus.NameHasOwner",
                                   "org.kde.kglobalaccel")[1])
    window = start([FRONT])

    launcher = open_window(window)
    status, out, err = run(FRONT, "--shortcut", "Ctrl+Alt+P")
    if status != 0 or "KDE's global shortcuts" not in out:
        fail(f"--shortcut Ctrl+Alt+P exited {status}: {out}{err}")

    put_in_front(other_window(processes))
    # Invoked at once, before the launcher may have seen the focus go to the other window.
    invoke()
    wait_for("the key invoked did not bring the launcher up in front",
             lambda: active() == launcher and not minimized(launcher))
    invoke()
    wait_for("the key invoked again did not send it down", lambda: minimized(launcher))
    # kglobalaccel takes the key on X11 itself: pressed, it brings the launcher back.
    run("xdotool", "key", "ctrl+alt+p")
    wait_for("the key pressed did not bring the launcher back",
             lambda: active() == launcher and not minimized(launcher))
    print("PASS: the key registered with kglobalaccel toggles the launcher through its desktop "
          "entry's Toggle action")
finally:
    for process in processes:
        process.kill()
        process.wait()
