#!/usr/bin/python3
"""Prints, as JSON, GLib's reading of every desktop entry file under the folders given: what it
would start with no files or URIs, and the keys that say how the entry is shown.

Fails, naming the packages to install, when GLib's Python bindings are missing."""

import json
import os
import sys

try:
    import gi

    gi.require_version("Gio", "2.0")
    gi.require_version("GLib", "2.0")
    from gi.repository import Gio, GLib
except (ImportError, ValueError) as error:
    sys.exit(f"FAIL: GLib's Python bindings are missing ({error}): install Debian's packages "
             "python3-gi and gir1.2-glib-2.0 (scripts/test installs what the tests need)")


def expanded(commandline, info, name, path):
    """The command line as GLib expands it before splitting it, given no files: each field code
    replaced by its value, shell-quoted (gdesktopappinfo.c, expand_macro)."""
    out = []
    i = 0
    while i < len(commandline):
        c = commandline[i]
        if c == "%" and i + 1 < len(commandline):
            code = commandline[i + 1]
            i += 2
            if code == "%":
                out.append("%")
            elif code == "i":
                icon = info("Icon")
                if icon:
                    out.append("--icon " + GLib.shell_quote(icon))
            elif code == "c":
                if name:
                    out.append(GLib.shell_quote(name))
            elif code == "k":
                out.append(GLib.shell_quote(path))
            # Every other code stands for files, URIs or nothing.
            continue
        out.append(c)
        i += 1
    return "".join(out)


def read(path):
    entry = {"file": path}
    try:
        app = Gio.DesktopAppInfo.new_from_filename(path)
    except TypeError:
        # The bindings turn the NULL of a file GLib refuses into an error.
        app = None
    if app is not None:
        entry["reader"] = "DesktopAppInfo"
        info = app.get_string
        localized = app.get_locale_string("Name")
        commandline = app.get_commandline()
        terminal = app.get_boolean("Terminal")
    else:
        # Entries GLib will not launch (links, TryExec not found, Hidden) are read as key files.
        entry["reader"] = "KeyFile"
        keys = GLib.KeyFile()
        try:
            keys.load_from_file(path, GLib.KeyFileFlags.NONE)
        except GLib.Error as error:
            entry["error"] = error.message
            return entry

        def info(key):
            try:
                return keys.get_string("Desktop Entry", key)
            except GLib.Error:
                return None

        try:
            localized = keys.get_locale_string("Desktop Entry", "Name", None)
        except GLib.Error:
            localized = None
        commandline = info("Exec")
        try:
            terminal = keys.get_boolean("Desktop Entry", "Terminal")
        except GLib.Error:
            terminal = False
    for key in ("Name", "Icon", "Path", "Exec", "Type"):
        entry[key] = info(key)
    entry["localizedName"] = localized
    entry["terminal"] = bool(terminal)
    entry["words"] = None
    if commandline:
        try:
            ok, words = GLib.shell_parse_argv(
                expanded(commandline, info, localized, path))
            entry["words"] = list(words) if ok else None
        except GLib.Error as error:
            entry["wordsError"] = error.message
    return entry


def main():
    entries = []
    for folder in sys.argv[1:]:
        for root, _, files in sorted(os.walk(folder)):
            for name in sorted(files):
                if name.endswith(".desktop"):
                    entries.append(read(os.path.join(root, name)))
    json.dump(entries, sys.stdout, ensure_ascii=False)


main()
