"""What the end-to-end scripts share: failing with a reason, waiting for what a session shows,
writing list files, and reading the X window manager's view of the windows through xprop."""
import os
import subprocess
import sys
import time

LIMIT = 60  # seconds; generous, for a loaded machine


def fail(message):
    sys.exit("FAIL: " + message)


def wait_for(what, probe, limit=LIMIT):
    """What probe() gives once it gives something, failing with what after limit seconds."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    fail(f"{what} within {limit} s")


def write_list(path, entries):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(b"".join(entry.encode() + b"\r\n" for entry in entries))


def xprop(*arguments):
    return subprocess.run(["xprop", *arguments], capture_output=True, text=True).stdout


def window_ids(text):
    return [int(word.rstrip(","), 16) for word in text.split() if word.startswith("0x")]


def client_windows():
    return window_ids(xprop("-root", "_NET_CLIENT_LIST").partition("#")[2])


def window_pid(window):
    pid = xprop("-id", hex(window), "_NET_WM_PID").partition("=")[2].strip()
    return int(pid) if pid.isdigit() else None


def windows():
    """The managed windows, by the id of the process that owns each."""
    return {pid: window for window in client_windows() if (pid := window_pid(window)) is not None}


def windows_of(pid):
    """The managed windows of the process pid."""
    return [window for window in client_windows() if window_pid(window) == pid]


def active():
    ids = window_ids(xprop("-root", "_NET_ACTIVE_WINDOW").partition("#")[2])
    return ids[0] if ids else None


def minimized(window):
    return "_NET_WM_STATE_HIDDEN" in xprop("-id", hex(window), "_NET_WM_STATE")
