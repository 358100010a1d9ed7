"""Starts the real program several times in an X session with a window manager and checks, from
outside, that there is one window per list folder: a later start brings that window to the front
and ends with status 0, a socket left behind by a killed run does not stop the next start, and
starts with different data folders each get their own window."""
import os
import signal
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_common import (LIMIT, active, fail, need, open_window, wait_for, windows,  # noqa: E402
                        windows_of, xprop)

need("xprop", "ss", "import", "xdotool", "setpriv")
PROGRAM = sys.argv[1]


class Session:
    """A runtime folder of its own and the programs started in it, ended on the way out."""

    def __init__(self):
        self.folder = tempfile.TemporaryDirectory()
        self.runtime = os.path.join(self.folder.name, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.processes = []

    def data_home(self, name):
        path = os.path.join(self.folder.name, name)
        os.makedirs(path, exist_ok=True)
        return path

    def start(self, data_home, **extra):
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, XDG_DATA_HOME=data_home)
        env.update(extra)
        process = subprocess.Popen([PROGRAM], env=env)
        self.processes.append(process)
        return process

    def sockets_paths(self):
        return [os.path.join(self.runtime, name) for name in self.sockets()]

    def sockets(self):
        return sorted(n for n in os.listdir(self.runtime) if not n.endswith(".lock"))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for process in self.processes:
            if process.poll() is None:
                process.terminate()
                process.wait(timeout=30)
        self.folder.cleanup()


def queued(path):
    """How many connections wait to be taken on the listening socket at path."""
    for line in subprocess.run(["ss", "-xlnH"], capture_output=True, text=True).stdout.splitlines():
        fields = line.split()
        if path in fields:
            return int(fields[2])
    fail(f"no listening socket {path}")


def ends_with_zero(process, what):
    try:
        status = process.wait(timeout=LIMIT)
    except subprocess.TimeoutExpired:
        fail(f"{what} did not end within {LIMIT} s")
    if status != 0:
        fail(f"{what} ended with {status}, not 0")


def later_start_activates():
    with Session() as session:
        first_home, other_home = session.data_home("first"), session.data_home("other")
        first = session.start(first_home)
        first_window = open_window(first)
        # Another data folder is another set of list files: its own window, which takes the
        # focus from the first.
        other = session.start(other_home)
        other_window = open_window(other)
        if len(session.sockets()) != 2:
            fail(f"two data folders made the sockets {session.sockets()!r}")

        again = session.start(first_home, DESKTOP_STARTUP_ID="test_TIME0")
        ends_with_zero(again, "a second start for the first data folder")
        wait_for("the first window did not become active again", lambda: active() == first_window)
        again = session.start(other_home)
        ends_with_zero(again, "a second start for the other data folder")
        wait_for("the other window did not become active again", lambda: active() == other_window)

        if first.poll() is not None or other.poll() is not None:
            fail("a running window ended when a later start asked for it")
        if sorted(windows()) != sorted([first.pid, other.pid]):
            fail(f"windows of the processes {sorted(windows())!r} after the later starts")
    print("PASS: a later start brings its window to the front and ends with 0; two data "
          "folders, two windows")


def stale_socket_does_not_block():
    with Session() as session:
        home = session.data_home("home")
        crashed = session.start(home)
        open_window(crashed)
        names = session.sockets()
        crashed.send_signal(signal.SIGKILL)
        crashed.wait(timeout=LIMIT)
        if session.sockets() != names or len(names) != 1:
            fail(f"the killed run left {session.sockets()!r}, expected its socket {names!r}")
        # As if it had died while it held the lock, too.
        with open(os.path.join(session.runtime, names[0] + ".lock"), "w") as lock:
            lock.write(f"{crashed.pid}\npellumo\n{socket.gethostname()}\n")

        after = session.start(home)
        open_window(after)
        # It stays up and answers the next start.
        again = session.start(home)
        ends_with_zero(again, "a start after the restart")
        if after.poll() is not None:
            fail("the window opened after the crash ended")
    print("PASS: the socket and lock left by a killed run do not stop the next start")


def starts_at_once_open_one_window():
    with Session() as session:
        home = session.data_home("home")
        starts = [session.start(home) for _ in range(4)]
        ended = wait_for("three of four simultaneous starts did not end",
                         lambda: len([p for p in starts if p.poll() is not None]) == 3)
        del ended
        running = [p for p in starts if p.poll() is None]
        for process in starts:
            if process.poll() is not None and process.returncode != 0:
                fail(f"a simultaneous start ended with {process.returncode}")
        wait_for("the one window did not come up", lambda: running[0].pid in windows())
        if list(windows()) != [running[0].pid]:
            fail(f"windows of the processes {list(windows())!r} after four starts at once")
    print("PASS: of four starts at once, one opens the window and three end with 0")


def without_private_folder_says_so():
    """Where no folder is private to the user, or its path is too long for a socket, each start
    opens its window and tells so there, once, in a message that does not block the window."""
    with Session() as session:
        home = session.data_home("home")
        extra = {"XDG_RUNTIME_DIR": session.data_home("r" * 110),
                 "XDG_CACHE_HOME": session.data_home("c" * 110)}
        os.chmod(extra["XDG_RUNTIME_DIR"], 0o700)
        starts = [session.start(home, **extra) for _ in range(2)]
        for process in starts:
            def two():
                if process.poll() is not None:
                    fail(f"a start ended with {process.returncode}")
                found = windows_of(process.pid)
                return found if len(found) == 2 else None
            found = wait_for("a window and its message did not come up", two)
            notices = [w for w in found if "window id" in xprop("-id", hex(w), "WM_TRANSIENT_FOR")]
            if len(notices) != 1:
                fail(f"{len(notices)} messages beside the window, not 1")
            if "_NET_WM_STATE_MODAL" in xprop("-id", hex(notices[0]), "_NET_WM_STATE"):
                fail("the message is modal")
        if len(session.sockets()) != 0:
            fail(f"sockets {session.sockets()!r} in the runtime folder")
    print("PASS: too long for a socket: each start opens its window and says so in a message "
          "beside it")


def shared_temporary_folder_taken():
    """Without a runtime folder, another user who made this user's folder in the shared temporary
    folder first does not make each start open a window of its own: the socket is in the user's
    cache folder."""
    if os.geteuid() != 0:
        print("SKIP: another user's folder needs root to make")
        return
    with Session() as session:
        os.chmod(session.folder.name, 0o755)
        home = session.data_home("home")
        shared = session.data_home("shared")
        os.chmod(shared, 0o1777)
        taken = os.path.join(shared, f"pellumo-{os.geteuid()}")
        subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                        "mkdir", "-m", "700", taken], check=True)
        cache = os.path.join(session.folder.name, "cache")
        extra = {"XDG_RUNTIME_DIR": "", "TMPDIR": shared, "XDG_CACHE_HOME": cache}
        first = session.start(home, **extra)
        wait_for("the first window did not come up", lambda: first.pid in windows())
        again = session.start(home, **extra)
        ends_with_zero(again, "a second start beside another user's folder")
        if first.poll() is not None:
            fail(f"the first window ended with {first.returncode}")
        if list(windows()) != [first.pid]:
            fail(f"windows of the processes {list(windows())!r}: a second one opened")
        if len(windows_of(first.pid)) != 1:
            fail("the window came with a message: a later start opens another")
        if os.listdir(taken):
            fail(f"the window listens in the other user's folder: {os.listdir(taken)!r}")
    print("PASS: another user's folder in the shared temporary folder: one window, in the cache "
          "folder")


def hung_window_is_told():
    """A start while the open window hangs ends with 1, and tells so in a window of its own: a
    program started from a menu has no terminal to read a message on."""
    with Session() as session:
        home = session.data_home("home")
        first = session.start(home)
        open_window(first)
        first.send_signal(signal.SIGSTOP)
        try:
            later = session.start(home)
            found = wait_for("the start that found no answer showed no message",
                             lambda: windows_of(later.pid))
            title = xprop("-id", hex(found[0]), "_NET_WM_NAME")
            if "Pellumo" not in title:
                fail(f"the message's title is {title!r}")
            if later.poll() is not None:
                fail(f"the start ended with {later.returncode} before its message was read")
            if os.path.basename(PROGRAM) == "pellumo":
                # The front waited for the answer; the window program it became was told so, and
                # did not connect to wait a second time: one connection waits in the hung
                # window's queue.
                with open(f"/proc/{later.pid}/cmdline", "rb") as cmdline:
                    arguments = cmdline.read().split(b"\0")
                if f"--pellumo-unanswered={later.pid}".encode() not in arguments:
                    fail(f"the window program was not told that the window did not answer: "
                         f"{arguments!r}")
                if queued(session.sockets_paths()[0]) != 1:
                    fail(f"{queued(session.sockets_paths()[0])} connections wait in the hung "
                         "window's queue, not 1")
            subprocess.run(["import", "-window", "root",
                            os.path.join(os.environ.get("PELLUMO_SHOTS", session.folder.name),
                                         "unanswered.png")], check=False)
            subprocess.run(["xdotool", "windowactivate", "--sync", str(found[0]), "key",
                            "Return"], check=False)
            try:
                status = later.wait(timeout=LIMIT)
            except subprocess.TimeoutExpired:
                fail("the start did not end once its message was closed")
            if status != 1:
                fail(f"the start ended with {status}, not 1")
        finally:
            first.send_signal(signal.SIGCONT)
    print("PASS: a start while the window hangs shows a message, then ends with 1")


later_start_activates()
stale_socket_does_not_block()
hung_window_is_told()
without_private_folder_says_so()
shared_temporary_folder_taken()
starts_at_once_open_one_window()
