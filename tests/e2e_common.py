"""What the end-to-end scripts share: failing with a reason, asking for the programs they run,
waiting for what a session shows and for a first start's window, writing list files, and reading
the X window manager's view of the windows through xprop."""
import importlib.util
import os
import shutil
import subprocess
import sys
import time

LIMIT = 60  # seconds; generous, for a loaded machine


def fail(message):
    sys.exit("FAIL: " + message)


def need(*programs):
    """Fails at once when one of programs (or of modules, written python3:NAME) is missing, naming
    the Debian packages that bring it (tests/programs.txt), which scripts/test installs."""
    table = os.path.join(os.path.dirname(os.path.abspath(__file__)), "programs.txt")
    with open(table, encoding="utf-8") as file:
        packages = {words[0]: words[1:] for line in file
                    if (words := line.split()) and not line.startswith("#")}
    for program in programs:
        if program not in packages:
            fail(f"{table} names no package for {program}")
        module = program.partition("python3:")[2]
        if importlib.util.find_spec(module) if module else shutil.which(program):
            continue
        names = ("packages " if len(packages[program]) > 1 else "package ") + " and ".join(
            packages[program])
        fail(f"{program} is missing: install Debian's {names} (scripts/test installs what the "
             "tests need)")


def wait_for(what, probe, limit=LIMIT):
    """What probe() gives once it gives something, failing with what after limit seconds."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    fail(f"{what} within {limit} s")


def open_window(process):
    """The window of process, a first start, once the window manager has it up and active; fails
    at once, with what the process wrote to a piped error output, when it ends instead."""

    def up():
        if process.poll() is not None:
            said = f": {process.stderr.read()}" if process.stderr else ""
            fail(f"a first start ended with {process.returncode} instead of opening a window{said}")
        window = windows().get(process.pid)
        return window if window and active() == window else None

    return wait_for("the new window did not come up active", up)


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
