"""In a KWin, sway or GNOME Shell session, as a new user tries it from a terminal or a key binding,
without an activation token:
--toggle and a plain start bring the window back in front after another program took the focus,
after --toggle put it down (minimized on KWin, hidden on sway, which has no minimizing) and after
the user minimized it (on GNOME the window is shown anew, which Mutter 43 focuses itself, and
the launcher's shell extension is asked as well); and on sway, which tiles the window, the tiled
size is not kept as the window's size for the next start.
Usage: wayland_summon.py PELLUMO OTHER_WINDOW_PROGRAM"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_common import LIMIT, fail, need, wait_for  # noqa: E402

FRONT, OTHER = sys.argv[1], sys.argv[2]
COMPOSITOR = os.environ["PELLUMO_COMPOSITOR"]
need("swaymsg" if COMPOSITOR == "sway" else "gdbus")

# KWin tells what it does through a script of the test's, which prints to KWin's log.
KWIN_SCRIPT = """
function tell(what, window) { print("pellumo-summon " + what + " pid=" + (window ? window.pid : 0)); }
workspace.clientActivated.connect(function (window) { tell("active", window); });
function watch(window) {
    window.clientMinimized.connect(function () { tell("minimized", window); });
    window.clientUnminimized.connect(function () { tell("restored", window); });
}
workspace.clientList().forEach(watch);
workspace.clientAdded.connect(watch);
print("pellumo-summon ready");
"""


def kwin_events():
    with open(os.environ["PELLUMO_COMPOSITOR_LOG"], errors="replace") as log:
        return re.findall(r"pellumo-summon (\w+)(?: pid=(\d+))?", log.read())


def kwin_call(path, method, *arguments):
    done = subprocess.run(["gdbus", "call", "--session", "--dest", "org.kde.KWin",
                           "--object-path", path, "--method", method, *arguments],
                          capture_output=True, text=True, timeout=LIMIT)
    return done.returncode == 0, done.stdout


def load_kwin_script(folder, name, text):
    script = os.path.join(folder, name + ".js")
    with open(script, "w") as file:
        file.write(text)
    # KWin may not answer on the bus yet right after its socket appeared.
    ok, out = wait_for("KWin did not answer on the bus", lambda: (lambda r: r if r[0] else None)(
        kwin_call("/Scripting", "org.kde.kwin.Scripting.loadScript", script, "pellumo-" + name)))
    number = re.search(r"-?\d+", out) if ok else None
    if not number or int(number.group()) < 0:
        fail(f"KWin did not load the script {name}: {out}")
    # KWin 5 gives a script the path of its number, later versions one under /Scripting.
    if not any(kwin_call(path, "org.kde.kwin.Script.run")[0]
               for path in (f"/Scripting/Script{number.group()}", f"/{number.group()}")):
        fail(f"KWin did not run the script {name}")


def shell_eval(expression):
    """What GNOME Shell's Eval gives for expression; the test's own extension lets it answer."""
    done = subprocess.run(["gdbus", "call", "--session", "--dest", "org.gnome.Shell",
                           "--object-path", "/org/gnome/Shell", "--method",
                           "org.gnome.Shell.Eval", expression],
                          capture_output=True, text=True, timeout=LIMIT)
    answer = re.fullmatch(r"\(true, '(.*)'\)", done.stdout.strip())
    return answer.group(1) if answer else None


def shell_windows(pid):
    """How many normal windows of process pid GNOME Shell shows, not minimized."""
    return int(shell_eval("global.display.list_all_windows().filter(w => w.get_pid() === "
                          f"{pid} && !w.minimized && w.get_window_type() === "
                          "imports.gi.Meta.WindowType.NORMAL).length") or 0)


def sway_tree():
    return json.loads(subprocess.run(["swaymsg", "-t", "get_tree", "-r"], capture_output=True,
                                     text=True).stdout or "{}")


def sway_nodes(node=None):
    node = sway_tree() if node is None else node
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from sway_nodes(child)


def sway_window(pid):
    return next((n for n in sway_nodes() if n.get("pid") == pid), None)


def active(pid):
    """Whether the window of process pid is the active one."""
    if COMPOSITOR == "kwin":
        last = [int(p) for what, p in kwin_events() if what == "active"]
        return bool(last) and last[-1] == pid
    if COMPOSITOR == "gnome-shell":
        focus = shell_eval("global.display.focus_window ? global.display.focus_window.get_pid() "
                           ": 0")
        return focus == str(pid)
    window = sway_window(pid)
    return window is not None and window.get("focused", False)


def put_down(pid):
    """Whether the window of process pid is out of sight: minimized on KWin, unmapped on sway."""
    if COMPOSITOR == "kwin":
        states = [what for what, p in kwin_events() if p == str(pid) and
                  what in ("minimized", "restored")]
        return bool(states) and states[-1] == "minimized"
    if COMPOSITOR == "gnome-shell":
        return shell_windows(pid) == 0
    return sway_window(pid) is None


root = tempfile.mkdtemp()
env = {k: v for k, v in os.environ.items() if k not in ("XDG_ACTIVATION_TOKEN",
                                                        "DESKTOP_STARTUP_ID")}
env.update(XDG_DATA_HOME=os.path.join(root, "data"), XDG_CONFIG_HOME=os.path.join(root, "config"))


def run(*arguments):
    done = subprocess.run([FRONT, *arguments], env=env, capture_output=True, text=True,
                          timeout=LIMIT)
    if done.returncode != 0:
        fail(f"pellumo {' '.join(arguments)} ended with {done.returncode}: {done.stderr}")


if COMPOSITOR == "kwin":
    load_kwin_script(root, "summon", KWIN_SCRIPT)
    wait_for("the KWin script did not start", lambda: ("ready", "") in kwin_events())
if COMPOSITOR == "gnome-shell":
    wait_for("GNOME Shell did not answer Eval", lambda: shell_eval("1") == "1")
launcher = other = None
errors = os.path.join(root, "launcher.err")
try:
    with open(errors, "w") as error_file:
        launcher = subprocess.Popen([FRONT], env=env, stderr=error_file)
    wait_for("the window did not come up active", lambda: active(launcher.pid))

    # Another program takes the focus; --toggle, started as from its terminal, brings the
    # window back in front.
    other = subprocess.Popen([OTHER, "other"], env=env)
    wait_for("the other program's window did not take the focus", lambda: active(other.pid))
    run("--toggle")
    wait_for("--toggle did not bring the window in front of the other program",
             lambda: active(launcher.pid))

    # A second --toggle puts it down, a third brings it back, and so does a plain start.
    for again in ("--toggle", None):
        run("--toggle")
        wait_for("--toggle did not put the window down", lambda: put_down(launcher.pid))
        run(*([again] if again else []))
        wait_for(f"{again or 'a plain start'} did not bring the put-down window back active",
                 lambda: not put_down(launcher.pid) and active(launcher.pid))

    # Minimized by the user, as from a task bar: brought back as well.
    if COMPOSITOR == "kwin":
        load_kwin_script(root, "minimize", "workspace.clientList().forEach(function (window) {"
                         f" if (window.pid == {launcher.pid}) window.minimized = true; }});")
    if COMPOSITOR == "gnome-shell":
        shell_eval("global.display.list_all_windows().forEach(w => { if (w.get_pid() === "
                   f"{launcher.pid}) w.minimize(); }})")
    if COMPOSITOR != "sway":
        wait_for("the compositor did not minimize the window", lambda: put_down(launcher.pid))
        run()
        wait_for("a plain start did not bring the window back active",
                 lambda: active(launcher.pid))
    # Nothing was refused, so nothing was said.
    time.sleep(3)
    with open(errors) as file:
        said = file.read()
    if "did not bring the window to the front" in said:
        fail(f"the window said the compositor refused: {said}")

    # Closed as sway tiled it: the size kept is not the tile's.
    if COMPOSITOR == "sway":
        tiled = sway_window(launcher.pid)["window_rect"]
        subprocess.run(["swaymsg", f"[pid={launcher.pid}]", "kill"], capture_output=True)
        launcher.wait(timeout=LIMIT)
        with open(os.path.join(root, "config", "pellumo", "window.ini")) as file:
            kept = file.read()
        size = re.search(r"@Rect\(-?\d+ -?\d+ (\d+) (\d+)\)", kept)
        if not size:
            fail(f"the window kept no size: {kept!r}")
        if (int(size.group(1)), int(size.group(2))) == (tiled["width"], tiled["height"]):
            fail(f"the tiled size {tiled['width']}x{tiled['height']} was kept as the window's")
finally:
    for process in (launcher, other):
        if process and process.poll() is None:
            process.terminate()
            process.wait(timeout=30)
print(f"PASS: on {COMPOSITOR}, --toggle and a plain start without a token bring the window back "
      "in front, --toggle puts it down" +
      (", and the tiled size is not kept" if COMPOSITOR == "sway" else ""))
