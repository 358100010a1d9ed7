"""In a sway session, through the front program: --start starts the named button's program and
leaves the focus where it is, or says why it cannot; --page shows the page and leaves its window
where it is, even when started with a valid token; a plain later start and --toggle bring their
window to the front, without a token and with the activation token they were started with, here
the one the compositor gave the other window when it started them from a button. sway by default
answers a valid activation of a window that is not focused by marking it urgent, an invalid one
not at all. That a command left the focus alone is read once sway has answered a later request of
the window the command went to."""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_common import LIMIT, fail, need, wait_for, write_list  # noqa: E402

need("swaymsg")
FRONT = sys.argv[1]


def window_pid(mark):
    """The process of the first window that has mark set in sway's tree: "focused", or "urgent",
    sway's default answer to a valid activation request where another window has the focus."""
    tree = json.loads(subprocess.run(["swaymsg", "-t", "get_tree", "-r"], capture_output=True,
                                     text=True).stdout or "{}")

    def search(node):
        if node.get(mark) and node.get("pid"):
            return node["pid"]
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            found = search(child)
            if found:
                return found
        return None

    return search(tree)


def focused_pid():
    return window_pid("focused")


def urgent_pid():
    return window_pid("urgent")


def activated(pid):
    return focused_pid() == pid or urgent_pid() == pid


root = tempfile.mkdtemp()
marks = os.path.join(root, "marks")
os.mkdir(marks)
homes = {name: os.path.join(root, name) for name in ("a", "b")}
configs = {name: os.path.join(root, name + "-config") for name in ("a", "b")}
base = {k: v for k, v in os.environ.items()
        if k not in ("XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID")}
# The program of window a's button "Answer": it notes the activation token it was started with,
# one line a start.
answers = os.path.join(root, "answers")
answer = os.path.join(root, "answer")
with open(answer, "w") as script:
    script.write(f"#!/bin/sh\necho \"token:$XDG_ACTIVATION_TOKEN\" >> '{answers}'\n")
os.chmod(answer, 0o755)
# Window a's lists go on to page 2 (an empty entry is written "" in a list file).
write_list(os.path.join(homes["a"], "pellumo", "list1dat.dat"),
           ["Marker", "Toggle B", "Broken"] + ['""'] * 91 + ["Far", "Answer"])
write_list(os.path.join(homes["a"], "pellumo", "list2dat.dat"),
           [f"touch {marks}/one", f"env XDG_DATA_HOME={homes['b']} {FRONT} --toggle",
            "no-such-program-here"] + ['""'] * 91 + ["true", answer])
write_list(os.path.join(homes["b"], "pellumo", "list1dat.dat"), ["Show A", "Page A"])
# Its mark says that the front ended, answered.
page_a = os.path.join(root, "page-a")
with open(page_a, "w") as script:
    script.write(f"#!/bin/sh\nXDG_DATA_HOME='{homes['a']}' '{FRONT}' --page 2 && "
                 f"touch '{marks}/paged'\n")
os.chmod(page_a, 0o755)
write_list(os.path.join(homes["b"], "pellumo", "list2dat.dat"),
           [f"env XDG_DATA_HOME={homes['a']} {FRONT}", page_a])

windows = {}
try:
    for name in ("a", "b"):
        # A configuration folder each: the page a window shows is kept there when it closes.
        windows[name] = subprocess.Popen([FRONT], env=dict(base, XDG_DATA_HOME=homes[name],
                                                           XDG_CONFIG_HOME=configs[name]))
        wait_for(f"window {name} did not come up focused",
                 lambda: focused_pid() == windows[name].pid)

    def run(home, *arguments):
        done = subprocess.run([FRONT, *arguments], env=dict(base, XDG_DATA_HOME=homes[home]),
                              capture_output=True, text=True, timeout=LIMIT)
        return done.returncode, done.stdout, done.stderr

    def settled():
        """Returns once sway has handled every request window a made so far. Window a asks sway
        for a token for each program it starts, after what it asked before on the same
        connection, and sway handles a client's requests in order: a token noted by the program
        is sway's answer. A start that waited for its token in vain starts without one; the next
        start asks again."""
        for _ in range(20):
            before = len(open(answers).read().splitlines()) if os.path.exists(answers) else 0
            result = run("a", "--start", "answer")
            if result != (0, "", ""):
                fail(f"--start answer: {result!r}")
            noted = wait_for("--start answer did not start the button's program",
                             lambda: open(answers).read().splitlines()[before:]
                             if os.path.exists(answers) else None)
            if noted[0] != "token:":
                return
        fail("window a had no activation token from sway for 20 starts in a row")

    result = run("a", "--start", "MARKER")
    if result != (0, "", ""):
        fail(f"--start MARKER: {result!r}")
    wait_for("--start did not start the button's program",
             lambda: os.path.exists(os.path.join(marks, "one")))
    result = run("a", "--start", "3")
    if result[0] != 1 or not result[2].startswith('pellumo: Cannot start "no-such-program-here"'):
        fail(f"--start 3: {result!r}")
    settled()
    if focused_pid() != windows["b"].pid:
        fail("--start changed the focus")

    # --page shows the page and the window stays where it is, without a token and with the one
    # the compositor gave window b when it started the command from a button.
    result = run("a", "--page", "2")
    if result != (0, "", ""):
        fail(f"--page 2: {result!r}")
    result = run("b", "--start", "page a")
    if result != (0, "", ""):
        fail(f"--start 'page a': {result!r}")
    wait_for("--page 2 with a token did not end with success",
             lambda: os.path.exists(os.path.join(marks, "paged")))
    settled()
    if activated(windows["a"].pid):
        fail("--page activated its window")
    if focused_pid() != windows["b"].pid:
        fail("--page changed the focus")

    # Without a token, a later start brings the window up all the same, through the
    # compositor's foreign-toplevel protocol.
    result = run("a")
    if result != (0, "", ""):
        fail(f"a plain later start without a token: {result!r}")
    wait_for("a later start without a token did not bring the window up",
             lambda: focused_pid() == windows["a"].pid)
    # Window b in front again: what follows is the token's doing, or the protocol's.
    subprocess.run(["swaymsg", f"[pid={windows['b'].pid}]", "focus"], capture_output=True)
    wait_for("window b did not take the focus back", lambda: focused_pid() == windows["b"].pid)

    # Window b starts a plain later start of window a, with the token the compositor gave b.
    result = run("b", "--start", "show a")
    if result != (0, "", ""):
        fail(f"--start 'show a': {result!r}")
    wait_for("a plain later start with a token did not activate its window",
             lambda: activated(windows["a"].pid))
    # And window a starts --toggle of window b, which is not active: b comes to the front.
    result = run("a", "--start", "toggle b")
    if result != (0, "", ""):
        fail(f"--start 'toggle b': {result!r}")
    # Focused, or marked urgent where sway leaves the focus to window a.
    wait_for("--toggle with a token did not activate its window",
             lambda: activated(windows["b"].pid))
    for name, process in windows.items():
        if process.poll() is not None:
            fail(f"window {name} ended")

    # Window a still shows page 2: closed, it keeps that page for its next start.
    subprocess.run(["swaymsg", f"[pid={windows['a'].pid}]", "kill"], capture_output=True)
    windows["a"].wait(timeout=LIMIT)
    page_file = os.path.join(configs["a"], "pellumo", "page")
    shown = open(page_file).read().strip() if os.path.exists(page_file) else None
    if shown != "2":
        fail(f"after --page 2 the window closed on page {shown!r}")
finally:
    for process in windows.values():
        process.terminate()
        process.wait(timeout=30)
print("PASS: on sway, --start starts without moving the focus and says why it cannot; --page "
      "shows the page and leaves the window where it is, even with a token; a plain start and "
      "--toggle hand their token on and bring their window to the front")
