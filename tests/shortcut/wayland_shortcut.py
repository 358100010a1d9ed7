"""The shortcut on sway, which has no keyboard settings for other programs: --shortcut prints the
bindsym line to add, nothing else; the line given to sway as it is, the key pressed on a virtual
keyboard while another program's window has the focus brings the launcher kept in the background
up active, and pressed again takes it away. sway runs its commands as its own user, here nobody,
as the window and the front run; this sway hands its commands no activation token, so the window
comes up as a newly mapped one does.
Usage: wayland_shortcut.py PELLUMO OTHER_WINDOW_PROGRAM"""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_common import LIMIT, fail, need, wait_for  # noqa: E402

need("swaymsg", "wtype", "setpriv")
FRONT, OTHER = sys.argv[1], sys.argv[2]
NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]

# The session's folders, as sway's commands get them, become nobody's.
for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
    subprocess.run(["chown", "-R", "nobody", os.environ[name]], check=True)
env = {k: v for k, v in os.environ.items()
       if k not in ("XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID", "XDG_CURRENT_DESKTOP",
                    "XDG_SESSION_DESKTOP", "DESKTOP_SESSION")}
env["HOME"] = os.environ["XDG_RUNTIME_DIR"]


def sway_nodes(node=None):
    if node is None:
        node = json.loads(subprocess.run(["swaymsg", "-t", "get_tree", "-r"],
                                         capture_output=True, text=True).stdout or "{}")
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from sway_nodes(child)


def window(pid):
    return next((n for n in sway_nodes() if n.get("pid") == pid), None)


def active(pid):
    found = window(pid)
    return found is not None and found.get("focused", False)


def press():
    subprocess.run(["wtype", "-M", "ctrl", "-M", "alt", "p", "-m", "alt", "-m", "ctrl"],
                   check=True, timeout=LIMIT)


launcher = other = None
try:
    launcher = subprocess.Popen(NOBODY + [FRONT, "--background"], env=env)
    done = subprocess.run(NOBODY + [FRONT, "--shortcut", "Ctrl+Alt+P"], env=env,
                          capture_output=True, text=True, timeout=LIMIT)
    line = done.stdout.strip()
    if done.returncode != 0 or not line.startswith("bindsym ") or "\n" in line:
        fail(f"--shortcut Ctrl+Alt+P exited {done.returncode}: {done.stdout}{done.stderr}")
    if "--toggle" not in line:
        fail(f"the line runs no --toggle: {line}")
    print(f"the line: {line}")
    added = subprocess.run(["swaymsg", line], capture_output=True, text=True)
    if added.returncode != 0 or '"success": true' not in added.stdout:
        fail(f"sway refused {line}: {added.stdout}{added.stderr}")

    other = subprocess.Popen([OTHER, "other"], env=os.environ)
    wait_for("the other program's window did not take the focus", lambda: active(other.pid))
    if window(launcher.pid):
        fail("the launcher started in the background showed its window")

    press()
    wait_for("the key did not bring the launcher up active", lambda: active(launcher.pid))
    press()
    wait_for("the key again did not take the launcher away", lambda: window(launcher.pid) is None)
    if not active(other.pid):
        fail("the other program's window did not get the focus back")
    press()
    wait_for("the key a third time did not bring the launcher back active",
             lambda: active(launcher.pid))
finally:
    for process in (launcher, other):
        if process and process.poll() is None:
            process.terminate()
            process.wait(timeout=30)
print("PASS: on sway, the bindsym line that --shortcut prints, pressed on a virtual keyboard, "
      "brings the launcher kept in the background up active and takes it away again")
