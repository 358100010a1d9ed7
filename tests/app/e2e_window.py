"""Starts the real program in an X session with two list files and checks, from outside, that
its window appears with its title and that its launch buttons carry the names."""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

TITLE = "Pellumo    "
NAMES = ["Files", "Tom & Jerry", " Terminal ", "Editor, plain"]
LAUNCHES = ["/usr/bin/true", "/usr/bin/true"]


def wait_for(what, probe, process, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            sys.exit(f"FAIL: the program ended with {process.returncode} before {what} appeared")
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    sys.exit(f"FAIL: {what} did not appear within {seconds} s")


def accessible_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "pellumo":
            return app
    return None


def descendants(node, role):
    found = []
    for child in node:
        if child is None:
            continue
        if child.getRoleName() == role:
            found.append(child)
        found.extend(descendants(child, role))
    return found


def field(entry):
    # The writer's quoting rule: quoted when the bare text would not read back the same.
    if entry == "" or entry[0] in ' \t"' or entry[-1] in " \t" or "," in entry:
        return '"' + entry.replace('"', '""') + '"'
    return entry


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as home:
        folder = os.path.join(home, "pellumo")
        os.makedirs(folder)
        for name, entries in (("list1dat.dat", NAMES), ("list2dat.dat", LAUNCHES)):
            with open(os.path.join(folder, name), "wb") as f:
                f.write("".join(field(e) + "\r\n" for e in entries).encode())

        env = dict(os.environ, XDG_DATA_HOME=home)
        launcher = subprocess.Popen([program], env=env)
        try:
            wait_for(
                "the window",
                lambda: '"%s"' % TITLE in subprocess.run(
                    ["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout,
                launcher)
            app = wait_for("the accessible application", accessible_app, launcher)
            # Only windows on the screen count: a top-level made but not shown is listed too.
            frames = [w.name for w in descendants(app, "frame")
                      if w.getState().contains(pyatspi.STATE_SHOWING)]
            if frames != [TITLE]:
                sys.exit(f"FAIL: window titles {frames!r}, expected {[TITLE]!r}")
            buttons = wait_for(
                "the launch buttons",
                lambda: {b.name for b in descendants(app, "push button")} and
                descendants(app, "push button"), launcher)
            captions = [b.name for b in buttons]
            expected = NAMES + ["Command%d" % k for k in range(len(NAMES) + 1, 89)]
            missing = [c for c in expected if c not in captions]
            if missing:
                sys.exit(f"FAIL: no buttons captioned {missing!r}; captions: {captions!r}")
            if launcher.poll() is not None:
                sys.exit(f"FAIL: the program ended with {launcher.returncode}")
            # Opening the window wrote nothing into the list folder.
            if sorted(os.listdir(folder)) != ["list1dat.dat", "list2dat.dat"]:
                sys.exit(f"FAIL: the folder holds {sorted(os.listdir(folder))!r}")
        finally:
            launcher.terminate()
            launcher.wait(timeout=30)
    print("PASS: the window opened titled %r with its %d launch buttons named" % (TITLE, 88))


main()
