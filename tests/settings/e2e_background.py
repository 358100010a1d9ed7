"""Starts the real program in the background in an X session with a window manager and a
StatusNotifierWatcher of the test's own on the session bus, and checks from outside: nothing is
mapped; --toggle maps the window active; its tray item's Activate hides and shows it; closing it
by the window manager keeps the program, which still answers; --settings opens the settings in
it; a tray that comes back gets the item again; without the background a close
ends the program as before; the choice kept in the settings makes a close hide too."""
import os
import select
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_common import (LIMIT, active, fail, need, wait_for, window_pid,  # noqa: E402
                        windows_of, xprop)

need("xprop", "xwininfo", "xdotool", "gdbus", "python3:gi")
PROGRAM = sys.argv[1]
WATCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "notifierwatcher.py")


class Watcher:
    """The watcher, and the items it has seen register, in order."""

    def __init__(self):
        self.process = subprocess.Popen([sys.executable, WATCHER], stdout=subprocess.PIPE,
                                        text=True)
        if self.process.stdout.readline().strip() != "ready":
            fail("the test's StatusNotifierWatcher did not start")

    def next_item(self):
        """The bus name and path of the next item that registers."""
        if not select.select([self.process.stdout], [], [], LIMIT)[0]:
            fail(f"no tray item registered with the watcher within {LIMIT} s")
        line = self.process.stdout.readline().split()
        if len(line) != 3 or line[0] != "registered":
            fail(f"the watcher saw no item register, but {line!r}")
        return line[1], line[2]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=LIMIT)


class Session:
    def __init__(self, settings=None):
        self.folder = tempfile.TemporaryDirectory()
        self.runtime = os.path.join(self.folder.name, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.config = os.path.join(self.folder.name, "config")
        if settings:
            os.makedirs(os.path.join(self.config, "pellumo"))
            with open(os.path.join(self.config, "pellumo", "settings.ini"), "w") as file:
                file.write(settings)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, XDG_CONFIG_HOME=self.config,
                        XDG_DATA_HOME=os.path.join(self.folder.name, "data"))
        self.processes = []

    def start(self, *arguments):
        process = subprocess.Popen([PROGRAM, *arguments], env=self.env)
        self.processes.append(process)
        return process

    def run(self, *arguments):
        """Runs a later start to its end: its status and what it printed."""
        done = subprocess.run([PROGRAM, *arguments], env=self.env, capture_output=True,
                              text=True, timeout=LIMIT)
        return done.returncode, done.stdout

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for process in self.processes:
            if process.poll() is None:
                process.terminate()
                process.wait(timeout=LIMIT)
        self.folder.cleanup()


def mapped_windows(pid):
    """The windows of pid that are mapped, managed or not: the managed ones, and those on the root
    that no window manager frames."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True,
                          text=True).stdout
    on_root = [int(line.split()[0], 16) for line in tree.splitlines()
               if line.strip().startswith("0x")]
    unmanaged = [window for window in on_root if window_pid(window) == pid and "IsViewable" in
                 subprocess.run(["xwininfo", "-id", hex(window)], capture_output=True,
                                text=True).stdout]
    return windows_of(pid) + unmanaged


def shown_active(process):
    def up():
        found = windows_of(process.pid)
        return found[0] if found and active() == found[0] else None
    return wait_for("the window did not come up active", up)


def hidden(process):
    wait_for("the window did not go out of sight", lambda: not windows_of(process.pid))
    if process.poll() is not None:
        fail(f"the program ended with {process.returncode} instead of hiding its window")


def close_by_window_manager(window):
    # openbox's own key for closing the active window: the window is asked to close, as by the
    # close button of its title bar.
    subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+F4"], check=True)
    del window


def activate_item(item):
    bus, path = item
    subprocess.run(["gdbus", "call", "--session", "--dest", bus, "--object-path", path,
                    "--method", "org.kde.StatusNotifierItem.Activate", "0", "0"],
                   check=True, capture_output=True, timeout=LIMIT)


def started_in_background():
    watcher = Watcher()
    try:
        with Session() as session:
            program = session.start("--background")
            # The tray item registers once the program runs its event loop with its lists read.
            item = watcher.next_item()
            status, _ = session.run("--page", "1")
            if status != 0:
                fail(f"--page through the socket of the background window ended with {status}")
            if mapped_windows(program.pid):
                fail("a window was mapped by a start in the background")
            if active() in windows_of(program.pid):
                fail("a start in the background took the focus")

            status, _ = session.run("--background")
            if status != 0:
                fail(f"--background with a window running ended with {status}, not 0")
            if windows_of(program.pid):
                fail("--background with a window running showed the window")

            status, _ = session.run("--toggle")
            if status != 0:
                fail(f"--toggle ended with {status}")
            window = shown_active(program)
            print("PASS: --background maps nothing; --toggle maps the window, active")

            activate_item(item)
            hidden(program)
            activate_item(item)
            window = shown_active(program)
            print("PASS: the tray item's Activate hides the window in front and shows it again")

            close_by_window_manager(window)
            hidden(program)
            status, listed = session.run("--page", "1")
            if status != 0:
                fail(f"the socket did not answer after the close: --page ended with {status}")
            status, listed = session.run("--list")
            if status != 0 or not listed.startswith("1\t"):
                fail(f"--list after the close ended with {status} and printed {listed[:80]!r}")
            status, _ = session.run()
            if status != 0:
                fail(f"pellumo after the close ended with {status}")
            shown_active(program)
            print("PASS: closed by the window manager, it keeps running and answers; pellumo "
                  "shows it again")

            # A panel restarted: its new watcher gets the item again.
            watcher.stop()
            watcher = Watcher()
            watcher.next_item()
            print("PASS: a tray that comes back gets the item again")

            status, _ = session.run("--settings")
            if status != 0:
                fail(f"--settings ended with {status}")
            wait_for("--settings showed no settings window of the running program",
                     lambda: any("Pellumo Settings" in xprop("-id", hex(window), "WM_NAME")
                                 for window in windows_of(program.pid)))
            print("PASS: --settings opens the settings in the running window")
    finally:
        watcher.stop()


def close_ends_without_background():
    with Session() as session:
        program = session.start()
        close_by_window_manager(shown_active(program))
        try:
            status = program.wait(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            fail("without the background, closing the window did not end the program")
        if status != 0:
            fail(f"closing the window ended the program with {status}")
    print("PASS: without --background and with the choice off, closing ends the program")


def choice_keeps_running():
    with Session("[settings]\nkeep-running=true\n") as session:
        program = session.start()
        close_by_window_manager(shown_active(program))
        hidden(program)
        time.sleep(1)
        if program.poll() is not None:
            fail("with the choice on, closing the window ended the program")
        status, _ = session.run("--toggle")
        if status != 0:
            fail(f"--toggle after the close ended with {status}")
        shown_active(program)
    print("PASS: with the choice on, closing hides the window and --toggle shows it")


started_in_background()
close_ends_without_background()
choice_keeps_running()
