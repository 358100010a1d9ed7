"""Starts the real program in an X session with two list files and checks, from outside, that
its window appears with its title, that its launch buttons carry the names, and that a screen
reader finds its controls named and described."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_common import need  # noqa: E402

need("xwininfo", "python3:pyatspi")
import pyatspi  # noqa: E402

TITLE = "Pellumo    "
NAMES = ["Files", "Tom & Jerry", " Terminal ", "Editor, plain", ""]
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


def accessibility_faults(app):
    """What a screen reader would miss in the window's accessibility tree, as read over AT-SPI."""
    faults = []

    def one(role, name):
        found = [n for n in descendants(app, role) if n.name == name]
        if len(found) != 1:
            faults.append(f"{len(found)} {role!r} named {name!r}")
            return None
        return found[0]

    for name in ("Button Names", "Program Launch String"):
        one("list", name)
        one("text", "Position in " + name)
    one("text", "Button Name")
    # Named by its title, as it is seen; what it is, in its description.
    grid = one("panel", "Data Commands")
    if grid is not None:
        if not grid.description.startswith("Launch buttons, 11 rows of 8, page 1 of "):
            faults.append(f"the grid described as {grid.description!r}")
        buttons = [b for b in grid if b is not None and b.getRoleName() == "push button"]
        if len(buttons) != 88:
            faults.append(f"{len(buttons)} push buttons in the grid")
        first = [b for b in buttons if b.name == NAMES[0]]
        # Its place in the grid, then what its tooltip says.
        if not first or not first[0].description.startswith("Row 1, column 1\n") or \
                LAUNCHES[0] not in first[0].description:
            faults.append(f"{NAMES[0]!r} described as "
                          f"{first[0].description if first else None!r}")
        # The empty button keeps an empty name, and says that it is empty and where it stands.
        empty = [b for b in buttons if b.description.startswith("Empty, ")]
        if [(b.name, b.description.split("\n")[0]) for b in empty] != \
                [("", "Empty, row 1, column 5")]:
            faults.append("empty buttons " + repr([(b.name, b.description) for b in empty]))
        # Nor labelled by the grid's title, which screen readers would say as its name.
        if any(b.name == grid.name or
               any(r.getRelationType() == pyatspi.RELATION_LABELLED_BY for r in b.getRelationSet())
               for b in buttons):
            faults.append(f"a button named or labelled after the grid, {grid.name!r}")
    for name in ("Add", "Delete", "Edit", "Clear", "Clear All", "Rev"):
        button = one("push button", name)
        if button is not None and not button.description:
            faults.append(f"{name!r} without a description")
    return faults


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
            # The tooltips, and with them the buttons' descriptions, follow the captions.
            deadline = time.monotonic() + 20
            while (faults := accessibility_faults(app)) and time.monotonic() < deadline:
                time.sleep(0.5)
            if faults:
                sys.exit("FAIL: in the accessibility tree: " + "; ".join(faults))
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
