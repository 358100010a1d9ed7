"""What the shortcut scripts share: another program's window to put in front of the launcher."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_common import active, wait_for  # noqa: E402


def other_window(processes):
    """Opens another program's window (xmessage, which sets no process id on it: found by its
    title), adding its process to processes; its window id."""
    processes.append(subprocess.Popen(["xmessage", "-title", "pellumo-other", "another program"]))

    def found():
        ids = subprocess.run(["xdotool", "search", "--name", "^pellumo-other$"],
                             capture_output=True, text=True).stdout.split()
        return int(ids[0]) if ids else None

    return wait_for("the other program's window did not come up", found)


def put_in_front(window):
    """Makes window the active one, as a click on it does."""

    def in_front():
        subprocess.run(["xdotool", "windowactivate", str(window)], capture_output=True)
        return active() == window

    wait_for("the other program's window did not become active", in_front)


def after(action, probe):
    """Does action, and whether probe() holds within a few seconds of it: long enough for a
    loaded machine to answer, so that action is not done again before the answer to the first."""
    action()
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        if probe():
            return True
        time.sleep(0.1)
    return False
