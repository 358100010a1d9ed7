"""The shortcut on an X11 window manager without keyboard settings of its own (openbox): after
--shortcut the running window holds the key; pressed while another program's window is active it
brings the launcher up in front, and again sends it down, with NumLock's or CapsLock's modifier
on as well; given locked-numlock, on a server that locks NumLock (Xorg), with NumLock locked too.
A key that another program holds is refused as taken, the key before kept; --shortcut none lets
the key go.
Usage: e2e_x11shortcut.py PELLUMO [locked-numlock]"""
import os
import re
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_common import LIMIT, active, fail, minimized, need, open_window, wait_for  # noqa: E402
from shortcut_common import after, other_window, put_in_front  # noqa: E402

need("xprop", "xdotool", "xmessage")
FRONT = sys.argv[1]
LOCKED_NUMLOCK = sys.argv[2:] == ["locked-numlock"]
if LOCKED_NUMLOCK:
    need("xset")
folder = tempfile.TemporaryDirectory()
runtime = os.path.join(folder.name, "runtime")
os.mkdir(runtime, 0o700)
processes = []


def environment(home):
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CURRENT_DESKTOP="")
    for name in ("DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN", "WAYLAND_DISPLAY", "SWAYSOCK",
                 "HYPRLAND_INSTANCE_SIGNATURE"):
        env.pop(name, None)
    return env


def run(home, *arguments):
    try:
        done = subprocess.run([FRONT, *arguments], env=environment(home), capture_output=True,
                              text=True, timeout=LIMIT)
    except subprocess.TimeoutExpired:
        fail(f"pellumo {' '.join(arguments)} did not end within {LIMIT} s")
    return done.returncode, done.stdout, done.stderr


def start_window(home):
    process = subprocess.Popen([FRONT], env=environment(home), stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    processes.append(process)
    return open_window(process)


def press(keys):
    subprocess.run(["xdotool", "key", keys], check=True)


def locked(lock):
    """Whether the server has lock ("Num Lock", "Caps Lock") locked."""
    state = subprocess.run(["xset", "q"], capture_output=True, text=True, check=True).stdout
    return re.search(lock + r":\s+on", state) is not None


def numlock_locked():
    return locked("Num Lock")


def pressed_until(keys, probe):
    return after(lambda: press(keys), probe)


try:
    home = os.path.join(folder.name, "home")
    launcher = start_window(home)
    status, out, err = run(home, "--shortcut", "Ctrl+Alt+P")
    if status != 0 or "Taken by Pellumo itself" not in out:
        fail(f"--shortcut Ctrl+Alt+P exited {status}: {out}{err}")

    # The window takes the key once it sees the record: pressed until the launcher, in front,
    # answers by going down, then brought back.
    wait_for("the key did not send the launcher down",
             lambda: pressed_until("ctrl+alt+p", lambda: minimized(launcher)))
    press("ctrl+alt+p")
    wait_for("the key did not bring the launcher back",
             lambda: active() == launcher and not minimized(launcher))

    # Another program's window comes to the front while the launcher is busy, and the key is
    # pressed at once: the launcher reads the key before it may have seen the focus go, and
    # still comes up.
    other = other_window(processes)
    os.kill(processes[0].pid, signal.SIGSTOP)
    try:
        subprocess.run(["xdotool", "windowactivate", "--sync", str(other), "key", "ctrl+alt+p"],
                       check=True)
    finally:
        os.kill(processes[0].pid, signal.SIGCONT)
    wait_for("the key did not bring the launcher up in front",
             lambda: active() == launcher and not minimized(launcher))
    press("ctrl+alt+p")
    wait_for("the key again did not send the launcher down", lambda: minimized(launcher))
    press("ctrl+alt+p")
    wait_for("the key a third time did not bring it back",
             lambda: active() == launcher and not minimized(launcher))
    # Xvfb does not lock NumLock; held down, it sets NumLock's modifier as a locked one does.
    subprocess.run(["xdotool", "keydown", "Num_Lock", "key", "ctrl+alt+p", "keyup", "Num_Lock"],
                   check=True)
    wait_for("the key with NumLock's modifier did not send it down", lambda: minimized(launcher))
    subprocess.run(["xdotool", "keydown", "Caps_Lock", "key", "ctrl+alt+p", "keyup", "Caps_Lock"],
                   check=True)
    wait_for("the key with CapsLock's modifier did not bring it back",
             lambda: active() == launcher and not minimized(launcher))
    if LOCKED_NUMLOCK:
        # Xorg locked both with the presses above: let go first, then NumLock locked as a user
        # locks it, which stays on between key presses.
        for lock, key in (("Caps Lock", "Caps_Lock"), ("Num Lock", "Num_Lock")):
            if locked(lock):
                press(key)
                wait_for(f"{lock} did not unlock", lambda lock=lock: not locked(lock))
        press("Num_Lock")
        wait_for("NumLock did not lock", numlock_locked)
        try:
            press("ctrl+alt+p")
            wait_for("the key with NumLock locked did not send it down",
                     lambda: minimized(launcher))
            press("ctrl+alt+p")
            wait_for("the key with NumLock locked did not bring it back",
                     lambda: active() == launcher and not minimized(launcher))
            if not numlock_locked():
                fail("NumLock was no longer locked")
        finally:
            press("Num_Lock")
        wait_for("NumLock did not unlock", lambda: not numlock_locked())

    # A second launcher of another user's folders holds Ctrl+Alt+T.
    second_home = os.path.join(folder.name, "second")
    second = start_window(second_home)
    status, out, err = run(second_home, "--shortcut", "Ctrl+Alt+T")
    if status != 0:
        fail(f"the second launcher's --shortcut exited {status}: {err}")
    wait_for("the second launcher did not take its key",
             lambda: pressed_until("ctrl+alt+t", lambda: minimized(second)))
    put_in_front(other)
    press("ctrl+alt+t")
    wait_for("the second launcher's key did not bring it up in front",
             lambda: active() == second and not minimized(second))

    status, out, err = run(home, "--shortcut", "Ctrl+Alt+T")
    if status != 1 or "already taken by another program" not in err:
        fail(f"a key another program holds: exit {status}, {out}{err}")
    with open(os.path.join(home, "config", "pellumo", "shortcut"), encoding="utf-8") as record:
        if "keys=Ctrl+Alt+P\n" not in record.read():
            fail("the key before was not kept")

    # Let go: the second launcher may now take Ctrl+Alt+P.
    status, out, err = run(home, "--shortcut", "none")
    if status != 0:
        fail(f"--shortcut none exited {status}: {err}")
    wait_for("the key was not let go",
             lambda: run(second_home, "--shortcut", "Ctrl+Alt+P")[0] == 0)
    print("PASS: the key toggles the launcher over another program's window" +
          (", with NumLock locked as well" if LOCKED_NUMLOCK else "") +
          "; a held key is refused; none lets it go")
finally:
    for process in processes:
        process.kill()
        process.wait()
