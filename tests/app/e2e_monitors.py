"""On two monitors side by side (Xorg with the dummy driver): the window opens on the monitor that
holds the pointer; brought back by --toggle it comes to the pointer's monitor at the size it had;
a program started from a button opens maximized on the launcher's monitor, although the window
manager puts new windows on the primary one; and a window whose monitor was turned off while it
was minimized comes back on the monitor there is."""
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_common import (LIMIT, active, client_windows, fail, minimized, need,  # noqa: E402
                        wait_for, window_pid, windows_of, write_list, xprop)

need("xdotool", "xprop", "xrandr")
FRONT, TESTWINDOW = sys.argv[1], sys.argv[2]
# The monitors as tests/xorgsession.sh lays them out.
LEFT, RIGHT = (0, 1024), (1024, 2048)


def geometry(window):
    """x, y, width and height of the window's client area on the screen."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)],
                         capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))


def within(window, monitor):
    x, _, width, _ = geometry(window)
    return monitor[0] <= x and x + width <= monitor[1]


def maximized(window):
    state = xprop("-id", hex(window), "_NET_WM_STATE")
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


def point_at(x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)


root = tempfile.mkdtemp()
env = {k: v for k, v in os.environ.items() if k not in ("DESKTOP_STARTUP_ID",
                                                        "XDG_ACTIVATION_TOKEN")}
env.update(XDG_DATA_HOME=os.path.join(root, "data"), XDG_CONFIG_HOME=os.path.join(root, "config"))
write_list(os.path.join(root, "data", "pellumo", "list1dat.dat"), ["Test window"])
write_list(os.path.join(root, "data", "pellumo", "list2dat.dat"), [f"{TESTWINDOW} started"])


def program_windows():
    """The windows of the program that button 1 starts, which it titles "started"."""
    return [w for w in client_windows() if xprop("-id", hex(w), "WM_NAME").endswith('"started"\n')]


def run(*arguments):
    done = subprocess.run([FRONT, *arguments], env=env, capture_output=True, text=True,
                          timeout=LIMIT)
    if done.returncode != 0:
        fail(f"pellumo {' '.join(arguments)} ended with {done.returncode}: {done.stderr}")


started = []
window_program = None
try:
    point_at(1500, 300)
    window_program = subprocess.Popen([FRONT], env=env)
    launcher = wait_for("the window did not come up active",
                        lambda: next((w for w in windows_of(window_program.pid)
                                      if active() == w), None))
    if not within(launcher, RIGHT):
        fail(f"the window opened at {geometry(launcher)}, not on the right-hand monitor that "
             "holds the pointer")
    size = geometry(launcher)[2:]

    # A program started from a button: the window manager puts it on the primary, left-hand
    # monitor; it comes maximized onto the launcher's.
    run("--start", "1")
    program = wait_for("the started program's window did not come up maximized",
                       lambda: next((w for w in program_windows() if maximized(w)), None))
    if not within(program, RIGHT):
        fail(f"the started program was maximized at {geometry(program)}, not on the launcher's "
             "right-hand monitor")
    started.append(window_pid(program))

    # --toggle puts the window down and brings it to the monitor the pointer is on.
    run("--toggle")
    if active() == launcher:
        run("--toggle")
    wait_for("--toggle did not minimize the window", lambda: minimized(launcher))
    point_at(300, 300)
    run("--toggle")
    wait_for("--toggle did not bring the window back active",
             lambda: not minimized(launcher) and active() == launcher)
    wait_for(f"the window came back at {geometry(launcher)}, not on the left-hand monitor that "
             "holds the pointer", lambda: within(launcher, LEFT), limit=10)
    if geometry(launcher)[2:] != size:
        fail(f"the window came back at the size {geometry(launcher)[2:]}, not at {size}")

    # Minimized on the right-hand monitor, which is then turned off.
    run("--toggle")
    wait_for("--toggle did not minimize the window", lambda: minimized(launcher))
    point_at(1500, 300)
    run("--toggle")
    wait_for("the window did not come back on the right-hand monitor",
             lambda: not minimized(launcher) and within(launcher, RIGHT))
    run("--toggle")
    wait_for("--toggle did not minimize the window", lambda: minimized(launcher))
    subprocess.run(["xrandr", "--output", "DUMMY1", "--off"], check=True)
    point_at(300, 300)
    run("--toggle")
    wait_for("the window did not come back active after its monitor was turned off",
             lambda: not minimized(launcher) and active() == launcher)
    wait_for(f"the window came back at {geometry(launcher)}, not on the monitor that is left",
             lambda: within(launcher, LEFT), limit=10)
finally:
    if window_program:
        window_program.terminate()
        window_program.wait(timeout=30)
    for pid in started:
        if pid:
            os.kill(pid, signal.SIGTERM)
print("PASS: on two monitors the window opens and comes back on the pointer's monitor at its "
      "size, a started program opens maximized on the launcher's monitor, and a monitor turned "
      "off while the window was down leaves it on the one there is")
