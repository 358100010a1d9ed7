"""Drives the installed form of the program, the small front that hands over to the window, in an
X session with a window manager: a table of command lines with their exit status, output and
whether a window opened; then each command against a running window: only a plain start and
--toggle bring it to the front, --start starts the button's program as a click does, a button
without a launch string starting the launch list's selection."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_common import (LIMIT, active, fail, minimized, need, open_window, wait_for,  # noqa: E402
                        windows, write_list)

need("xprop")
FRONT = sys.argv[1]
USAGE = ("Usage: pellumo [--toggle | --start BUTTON | --page PAGE | --background | --settings | "
         "--list | --shortcut KEYS | --help | --version]\n")


class Session:
    def __init__(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        self.runtime = os.path.join(self.root, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.processes = []

    def environment(self, home, **extra):
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, XDG_DATA_HOME=home)
        env.pop("DESKTOP_STARTUP_ID", None)
        env.pop("XDG_ACTIVATION_TOKEN", None)
        env.update(extra)
        return {k: v for k, v in env.items() if v is not None}

    def start(self, home, *arguments, **extra):
        process = subprocess.Popen([FRONT, *arguments], env=self.environment(home, **extra),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.processes.append(process)
        return process

    def run(self, home, *arguments, **extra):
        """Runs a start that should end: its status, output and error."""
        process = self.start(home, *arguments, **extra)
        try:
            out, err = process.communicate(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            fail(f"pellumo {' '.join(arguments)} did not end within {LIMIT} s")
        return process.returncode, out, err

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for process in self.processes:
            if process.poll() is None:
                process.terminate()
                process.wait(timeout=30)
        self.folder.cleanup()


def command_line_table():
    with Session() as session:
        home = os.path.join(session.root, "home")
        lists = os.path.join(home, "pellumo")
        # A tab inside entries survives the list file; a line break cannot be in one, since each
        # line is an entry: the lone CR below starts a new one.
        # A backslash is escaped too, so that a written "\t" and a tab read apart.
        write_list(os.path.join(lists, "list1dat.dat"),
                   ["Editor", "Tab\there", "C:\\dir\twith tab", "Split\rname", "Literal \\t"])
        write_list(os.path.join(lists, "list2dat.dat"),
                   ["gedit", "printf 'a\\tb'\tx", "xterm", "run C:\\tmp"])
        listed = ("1\tEditor\tgedit\n2\tTab\\there\tprintf 'a\\\\tb'\\tx\n"
                  "3\tC:\\\\dir\\twith tab\txterm\n4\tSplit\trun C:\\\\tmp\n5\tname\t\n"
                  "6\tLiteral \\\\t\t\n"
                  + "".join(f"{n}\t\t\n" for n in range(7, 89)))
        no_display = {"DISPLAY": None, "WAYLAND_DISPLAY": None}
        rows = [
            # arguments, environment, status, output, error
            (["--help"], {}, 0, lambda out: out.startswith(USAGE) and "--toggle" in out, ""),
            (["--version"], {}, 0, lambda out: out == "pellumo 1.5\n", ""),
            (["--list"], {}, 0, lambda out: out == listed, ""),
            (["--list"], no_display, 0, lambda out: out == listed, ""),
            (["-platform", "offscreen", "--list"], no_display, 0, lambda out: out == listed, ""),
            (["--bogus-option"], {}, 2, "", USAGE + "pellumo: unknown option '--bogus-option'\n"),
            (["--launch", "7"], {}, 2, "", USAGE + "pellumo: unknown option '--launch'\n"),
            (["--start"], {}, 2, "", USAGE + "pellumo: option '--start' needs a value\n"),
            (["--page"], {}, 2, "", USAGE + "pellumo: option '--page' needs a value\n"),
            (["-style"], {}, 2, "", USAGE + "pellumo: option '-style' needs a value\n"),
            (["--start", "32768"], {}, 2, "",
             USAGE + "pellumo: button 32768 is out of range: the buttons are 1 to 32767\n"),
            (["--start", "0"], {}, 2, "",
             USAGE + "pellumo: button 0 is out of range: the buttons are 1 to 32767\n"),
            (["--page", "x"], {}, 2, "", USAGE + "pellumo: page 'x' is no page number\n"),
            (["--page", "374"], {}, 2, "",
             USAGE + "pellumo: page 374 is out of range: the pages are 1 to 373 at most\n"),
            (["--toggle", "--list"], {}, 2, "",
             USAGE + "pellumo: options '--toggle' and '--list' cannot be given together\n"),
            (["stray"], {}, 2, "", USAGE + "pellumo: unexpected argument 'stray'\n"),
            (["--start", "n" * 9000], {}, 2, "",
             USAGE + "pellumo: the button name is too long: at most 3072 bytes\n"),
            # With no window to hand over to, a window must open: said so without a display.
            (["--start", "1"], no_display, 1, "", "pellumo: no display to show the window on\n"),
            ([], no_display, 1, "", "pellumo: no display to show the window on\n"),
        ]
        # Past page 1 the listing goes as far as the longer list.
        long_home = os.path.join(session.root, "long")
        write_list(os.path.join(long_home, "pellumo", "list1dat.dat"),
                   [f"n{n}" for n in range(1, 91)])
        write_list(os.path.join(long_home, "pellumo", "list2dat.dat"), ["first"])
        long_listed = "1\tn1\tfirst\n" + "".join(f"{n}\tn{n}\t\n" for n in range(2, 91))
        status, out, err = session.run(long_home, "--list")
        if (status, out, err) != (0, long_listed, ""):
            fail(f"pellumo --list of 90 entries: {status}, {out[-40:]!r}, {err!r}")
        for arguments, extra, status, out_expected, err_expected in rows:
            before = set(windows())
            got_status, out, err = session.run(home, *arguments, **extra)
            name = " ".join(arguments)[:60] + (" without a display" if extra else "")
            if got_status != status:
                fail(f"pellumo {name} ended with {got_status}, not {status}; error {err!r}")
            if callable(out_expected) and not out_expected(out) or \
                    not callable(out_expected) and out != out_expected:
                fail(f"pellumo {name} printed {out!r}")
            if err != err_expected:
                fail(f"pellumo {name} said {err!r}, not {err_expected!r}")
            if set(windows()) != before:
                fail(f"pellumo {name} opened a window")
            if os.listdir(session.runtime):
                fail(f"pellumo {name} made {os.listdir(session.runtime)!r}: it listened")
        print(f"PASS: {len(rows)} command lines that need no window end as they should and "
              "open none")


def commands_against_a_running_window():
    with Session() as session:
        home = os.path.join(session.root, "home")
        other_home = os.path.join(session.root, "other")
        marks = os.path.join(session.root, "marks")
        os.mkdir(marks)
        lists = os.path.join(home, "pellumo")
        # The other window's lists go on to page 2, where button 95 is "Far" (an empty entry is
        # written "" in a list file).
        write_list(os.path.join(other_home, "pellumo", "list1dat.dat"), ['""'] * 94 + ["Far"])
        write_list(os.path.join(other_home, "pellumo", "list2dat.dat"),
                   ['""'] * 94 + [f"touch {marks}/far"])
        write_list(os.path.join(lists, "list1dat.dat"),
                   ["One", "Web Browser", "Broken", '""', "Selected"])
        write_list(os.path.join(lists, "list2dat.dat"),
                   [f"touch {marks}/one", f"touch {marks}/two", "no-such-program-here", '""'])
        first = session.start(home)
        first_window = open_window(first)
        # Another window in front, to see which command brings the first one up.
        other = session.start(other_home)
        other_window = open_window(other)

        def mark(name):
            return os.path.exists(os.path.join(marks, name))

        for arguments, made in [(["--start", "1"], "one"), (["--start", "web browser"], "two"),
                                (["--start=WEB BROWSER"], "two"), (["--start", "0000001"], "one")]:
            for name in os.listdir(marks):
                os.remove(os.path.join(marks, name))
            status, out, err = session.run(home, *arguments)
            if (status, out, err) != (0, "", ""):
                fail(f"pellumo {' '.join(arguments)}: {status}, {out!r}, {err!r}")
            wait_for(f"pellumo {' '.join(arguments)} did not start its program",
                     lambda: mark(made))
            if active() != other_window:
                fail(f"pellumo {' '.join(arguments)} changed the active window")
        # Past page 1, by number and by name, in the window whose lists go there.
        for arguments in (["--start", "95"], ["--start", "FAR"]):
            if mark("far"):
                os.remove(os.path.join(marks, "far"))
            status, out, err = session.run(other_home, *arguments)
            if (status, out, err) != (0, "", ""):
                fail(f"pellumo {' '.join(arguments)} on page 2: {status}, {out!r}, {err!r}")
            wait_for(f"pellumo {' '.join(arguments)} did not start button 95",
                     lambda: mark("far"))
        # A page that is there is shown, and the window stays where it is.
        status, out, err = session.run(home, "--page", "2")
        if (status, out, err) != (0, "", ""):
            fail(f"pellumo --page 2: {status}, {out!r}, {err!r}")
        if active() != other_window:
            fail("pellumo --page 2 changed the active window")
        # Button 5 has a name but no launch string: a click on it would start the launch list's
        # selected entry, which a start from elsewhere cannot see; it starts nothing and says so.
        for name in os.listdir(marks):
            os.remove(os.path.join(marks, name))
        status, out, err = session.run(home, "--start", "selected")
        if (status, out, err) != (1, "", "pellumo: Nothing is set for this button to start\n"):
            fail(f"pellumo --start selected: {status}, {out!r}, {err!r}")
        # Known to come after anything the start above might have started.
        status, out, err = session.run(home, "--start", "1")
        wait_for("pellumo --start 1 did not start its program", lambda: mark("one"))
        if mark("two"):
            fail("button 5, which has no launch string, started the selected entry")

        for arguments, reason in [
                (["--start", "3"], "pellumo: Cannot start \"no-such-program-here\": "),
                (["--start", "Nobody"], "pellumo: No button is named \"Nobody\"\n"),
                (["--start", "4"], "pellumo: Nothing is set for this button to start"),
                (["--start", "200"], "pellumo: There is no button 200: the buttons are 1 to 176\n"),
                (["--page", "3"], "pellumo: There is no page 3: the pages are 1 to 2\n")]:
            status, out, err = session.run(home, *arguments)
            if status != 1 or out or not err.startswith(reason) or err.count("\n") != 1:
                fail(f"pellumo {' '.join(arguments)}: {status}, {out!r}, {err!r}")
            if active() != other_window:
                fail(f"pellumo {' '.join(arguments)} changed the active window")

        # A plain start and --toggle bring the window up; --toggle of the active one hides it.
        status, _, err = session.run(home, DESKTOP_STARTUP_ID="test_TIME0")
        if status != 0:
            fail(f"a plain later start ended with {status}: {err!r}")
        wait_for("a plain start did not bring the window to the front",
                 lambda: active() == first_window)
        status, _, err = session.run(home, "--toggle")
        if status != 0:
            fail(f"--toggle ended with {status}: {err!r}")
        wait_for("--toggle did not minimize the active window", lambda: minimized(first_window))
        status, _, err = session.run(home, "--toggle")
        wait_for("--toggle did not bring the minimized window back",
                 lambda: not minimized(first_window) and active() == first_window)
        if first.poll() is not None or other.poll() is not None:
            fail("a running window ended while it was asked")
        if sorted(windows()) != sorted([first.pid, other.pid]):
            fail(f"windows of {sorted(windows())!r} after the commands: one opened")
    print("PASS: against a running window, --start starts by number and name without bringing "
          "it up, says why when it cannot, and only a plain start and --toggle bring it up")


def window_opened_for_a_start():
    with Session() as session:
        home = os.path.join(session.root, "home")
        marks = os.path.join(session.root, "marks")
        os.mkdir(marks)
        lists = os.path.join(home, "pellumo")
        write_list(os.path.join(lists, "list1dat.dat"), ["One"])
        write_list(os.path.join(lists, "list2dat.dat"), [f"touch {marks}/one"])
        process = session.start(home, "--start", "1")
        wait_for("a window opened for --start did not start the program",
                 lambda: os.path.exists(os.path.join(marks, "one")))
        # The same process became the window: whoever started it holds the window.
        wait_for("the window opened for --start is not that of the process started",
                 lambda: process.pid in windows())
    print("PASS: with no window, --start opens one in the same process and starts the button")


def commands_during_a_read():
    """A page or button asked for while the window still reads its full lists waits for the read:
    the pages and buttons it names are there once the lists are."""
    with Session() as session:
        home = os.path.join(session.root, "home")
        marks = os.path.join(session.root, "marks")
        os.mkdir(marks)
        lists = os.path.join(home, "pellumo")
        padding = "x" * 200
        write_list(os.path.join(lists, "list1dat.dat"),
                   [f"Button {n} {padding}" for n in range(1, 32768)])
        write_list(os.path.join(lists, "list2dat.dat"),
                   [f"true {padding}" for n in range(1, 32767)] + [f"touch {marks}/last"])
        window = session.start(home)
        wait_for("the window did not listen", lambda: window.poll() is None and any(
            not name.endswith(".lock") for name in os.listdir(session.runtime)), limit=LIMIT)
        page = session.start(home, "--page", "373")
        start = session.start(home, "--start", "32767")
        for process, name in ((page, "--page 373"), (start, "--start 32767")):
            try:
                out, err = process.communicate(timeout=LIMIT)
            except subprocess.TimeoutExpired:
                fail(f"pellumo {name} during the read did not end within {LIMIT} s")
            if (process.returncode, out, err) != (0, "", ""):
                fail(f"pellumo {name} during the read: {process.returncode}, {out!r}, {err!r}")
        wait_for("pellumo --start 32767 during the read did not start its program",
                 lambda: os.path.exists(os.path.join(marks, "last")))
        if window.poll() is not None:
            fail(f"the window ended with {window.returncode}")
    print("PASS: --page and --start sent while the window reads its full lists wait for the read, "
          "and reach the last page and button")


command_line_table()
commands_against_a_running_window()
commands_during_a_read()
window_opened_for_a_start()
