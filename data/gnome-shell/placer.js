// The behaviour both variants of the extension share: a D-Bus method on the session bus that
// maximizes and activates the first window of a program the launcher has just started, on the
// monitor of the launcher's window, and one that brings the caller's own window to the front
// when a key or a command summons it and the shell would leave the focus where it is. Written as
// an ES module for GNOME 45 and later; the build derives the copy for GNOME 43 and 44 from it.
// Nothing else is done: no window is ever touched but the one asked for. Any program of the user
// can call the method, so a window that was there before the call is taken by its process only
// when the caller itself started that process: no caller can name another program's window.

const ObjectPath = '/org/pellumo/WindowPlacer';
const InterfaceXml = `<node>
  <interface name="org.pellumo.WindowPlacer1">
    <method name="MaximizeAndActivate">
      <arg type="au" name="pids" direction="in"/>
      <arg type="as" name="appIds" direction="in"/>
      <arg type="u" name="timeoutMs" direction="in"/>
      <arg type="b" name="placed" direction="out"/>
    </method>
    <method name="ActivateOwnWindow">
      <arg type="s" name="title" direction="in"/>
      <arg type="u" name="timeoutMs" direction="in"/>
      <arg type="b" name="activated" direction="out"/>
    </method>
  </interface>
</node>`;

// Limits on what a caller may ask, so that no call can keep the shell busy.
const MaxPids = 256;
const MaxAppIds = 16;
const MaxAppIdLength = 255;
const MaxTimeoutMs = 10000;
const MaxPendingCalls = 32;
const MaxTitleLength = 1024;
// How often a window of the caller's that has not taken the focus yet is asked again.
const ActivateRetryMs = 50;

export class PlacerService {
    // gi: the GObject modules {Gio, GLib, Meta}, imported by each variant in its own way.
    constructor(gi) {
        this._gi = gi;
        this._pending = new Set();
        this._exported = null;
    }

    enable() {
        const {Gio} = this._gi;
        this._exported = Gio.DBusExportedObject.wrapJSObject(InterfaceXml, this);
        this._exported.export(Gio.DBus.session, ObjectPath);
    }

    disable() {
        for (const call of [...this._pending])
            this._finish(call, false);
        this._exported?.unexport();
        this._exported = null;
    }

    MaximizeAndActivateAsync(parameters, invocation) {
        const {Gio, GLib} = this._gi;
        const [pids, appIds, timeoutMs] = parameters;
        const problem = this._check(pids, appIds, timeoutMs);
        if (problem) {
            invocation.return_error_literal(Gio.DBusError, Gio.DBusError.INVALID_ARGS, problem);
            return;
        }
        if (this._pending.size >= MaxPendingCalls) {
            invocation.return_error_literal(Gio.DBusError, Gio.DBusError.LIMITS_EXCEEDED,
                'too many calls waiting for a window');
            return;
        }
        const call = {
            invocation,
            pids: new Set(pids),
            appIds: new Set(appIds.map(id => id.toLowerCase())),
            // Windows that were there before the call are taken only by their process, and only
            // when the caller started it.
            before: new Set(global.display.list_all_windows()),
            callerPid: 0,
            handlers: [],
            timeout: 0,
        };
        this._pending.add(call);
        this._watchNewWindows(call, timeoutMs);
        // The bus, not the caller, tells who is calling.
        Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus',
            'org.freedesktop.DBus', 'GetConnectionUnixProcessID',
            new GLib.Variant('(s)', [invocation.get_sender()]),
            new GLib.VariantType('(u)'), Gio.DBusCallFlags.NONE, -1, null,
            (bus, result) => {
                try {
                    [call.callerPid] = bus.call_finish(result).deepUnpack();
                } catch (e) {
                    // Unknown caller: only new windows are taken.
                }
                if (!this._pending.has(call))
                    return;
                const existing = [...call.before].find(w => this._matches(call, w));
                if (existing)
                    this._place(call, existing);
            });
    }

    // Only a window of the calling process itself, the newest with the title given, is
    // activated: a program may bring its own window back, as a task bar would, and no other.
    // A window shown again is a new one to the shell, and may come a moment after the call.
    ActivateOwnWindowAsync(parameters, invocation) {
        const {Gio, GLib} = this._gi;
        const [title, timeoutMs] = parameters;
        if (title.length > MaxTitleLength || timeoutMs > MaxTimeoutMs) {
            invocation.return_error_literal(Gio.DBusError, Gio.DBusError.INVALID_ARGS,
                `a title longer than ${MaxTitleLength} characters or a timeout longer than ` +
                `${MaxTimeoutMs} ms`);
            return;
        }
        if (this._pending.size >= MaxPendingCalls) {
            invocation.return_error_literal(Gio.DBusError, Gio.DBusError.LIMITS_EXCEEDED,
                'too many calls waiting for a window');
            return;
        }
        const call = {invocation, handlers: [], timeout: 0};
        this._pending.add(call);
        Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus',
            'org.freedesktop.DBus', 'GetConnectionUnixProcessID',
            new GLib.Variant('(s)', [invocation.get_sender()]),
            new GLib.VariantType('(u)'), Gio.DBusCallFlags.NONE, -1, null,
            (bus, result) => {
                let callerPid = 0;
                try {
                    [callerPid] = bus.call_finish(result).deepUnpack();
                } catch (e) {
                    // Unknown caller: no window is its own.
                }
                if (!this._pending.has(call))
                    return;
                if (callerPid <= 0) {
                    this._finish(call, false);
                    return;
                }
                this._activateOwn(call, callerPid, title, timeoutMs);
            });
    }

    _activateOwn(call, callerPid, title, timeoutMs) {
        const {GLib, Meta} = this._gi;
        const own = w => w.get_pid() === callerPid &&
            w.get_window_type() === Meta.WindowType.NORMAL &&
            (title === '' || w.get_title() === title);
        const deadline = GLib.get_monotonic_time() + timeoutMs * 1000;
        const attempt = () => {
            const windows = global.display.list_all_windows().filter(own);
            const window = windows.reduce((newest, w) =>
                !newest || w.get_stable_sequence() > newest.get_stable_sequence() ? w : newest,
            null);
            if (window && global.display.focus_window === window) {
                call.timeout = 0;
                this._finish(call, true);
                return GLib.SOURCE_REMOVE;
            }
            if (GLib.get_monotonic_time() >= deadline) {
                call.timeout = 0;
                this._finish(call, false);
                return GLib.SOURCE_REMOVE;
            }
            if (window) {
                if (window.minimized)
                    window.unminimize();
                window.activate(global.get_current_time());
            }
            return GLib.SOURCE_CONTINUE;
        };
        if (attempt() === GLib.SOURCE_CONTINUE)
            call.timeout = GLib.timeout_add(GLib.PRIORITY_DEFAULT, ActivateRetryMs, attempt);
    }

    _check(pids, appIds, timeoutMs) {
        if (pids.length === 0 && appIds.length === 0)
            return 'neither a process nor an app id given';
        if (pids.length > MaxPids)
            return `more than ${MaxPids} processes`;
        if (appIds.length > MaxAppIds)
            return `more than ${MaxAppIds} app ids`;
        if (pids.some(pid => pid <= 0))
            return 'a process id of 0';
        if (appIds.some(id => id.length === 0 || id.length > MaxAppIdLength))
            return `an app id empty or longer than ${MaxAppIdLength} characters`;
        if (timeoutMs > MaxTimeoutMs)
            return `a timeout longer than ${MaxTimeoutMs} ms`;
        return null;
    }

    _matches(call, window) {
        const {Meta} = this._gi;
        if (window.get_window_type() !== Meta.WindowType.NORMAL)
            return false;
        const pid = window.get_pid();
        if (call.before.has(window))
            return call.pids.has(pid) && this._startedBy(pid, call.callerPid);
        if (call.pids.has(pid))
            return true;
        // Programs that hand their window to another process, a sandbox or a running instance
        // are known by the names they give it.
        return [window.get_gtk_application_id(), window.get_sandboxed_app_id(),
            window.get_wm_class(), window.get_wm_class_instance()]
            .some(id => id && call.appIds.has(id.toLowerCase()));
    }

    // Whether process pid is a child of caller, or belongs to a session whose leader is one: the
    // launcher starts each program in a session of its own, which the program may hand its
    // window on to.
    _startedBy(pid, caller) {
        if (caller <= 0)
            return false;
        const stat = this._stat(pid);
        if (!stat)
            return false;
        if (stat.parent === caller)
            return true;
        const leader = stat.session > 0 && stat.session !== pid ? this._stat(stat.session) : null;
        return leader !== null && leader.parent === caller;
    }

    // The parent and session of process pid, from the kernel's account of it.
    _stat(pid) {
        const {GLib} = this._gi;
        try {
            const [ok, bytes] = GLib.file_get_contents(`/proc/${pid}/stat`);
            if (!ok)
                return null;
            const text = new TextDecoder().decode(bytes);
            // The program's name comes in brackets and may hold anything: the fields follow
            // its last closing bracket.
            const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
            return {parent: Number(fields[1]), session: Number(fields[3])};
        } catch (e) {
            return null;
        }
    }

    _watchNewWindows(call, timeoutMs) {
        const {GLib} = this._gi;
        // A new window is judged once it is shown, when it has told its app id.
        const created = global.display.connect('window-created', (display, window) => {
            const id = window.connect('shown', () => {
                window.disconnect(id);
                call.handlers = call.handlers.filter(h => h.id !== id || h.object !== window);
                this._consider(call, window);
            });
            call.handlers.push({object: window, id});
        });
        call.handlers.push({object: global.display, id: created});
        call.timeout = GLib.timeout_add(GLib.PRIORITY_DEFAULT, timeoutMs, () => {
            call.timeout = 0;
            this._finish(call, false);
            return GLib.SOURCE_REMOVE;
        });
    }

    _consider(call, window) {
        if (this._pending.has(call) && this._matches(call, window))
            this._place(call, window);
    }

    _place(call, window) {
        const {Meta} = this._gi;
        if (window.minimized)
            window.unminimize();
        // Maximized where the user clicked: on the monitor of the launcher's window.
        const monitor = this._callerMonitor(call);
        if (monitor >= 0 && window.get_monitor() !== monitor)
            window.move_to_monitor(monitor);
        // GNOME 49 maximizes both ways and takes no directions any more.
        if (Meta.MaximizeFlags !== undefined && window.maximize.length !== 0)
            window.maximize(Meta.MaximizeFlags.BOTH);
        else
            window.maximize();
        window.activate(global.get_current_time());
        this._finish(call, true);
    }

    // The monitor of the caller's window, the focused one first; -1 when it shows none.
    _callerMonitor(call) {
        const {Meta} = this._gi;
        if (call.callerPid <= 0)
            return -1;
        const own = w => w && w.get_pid() === call.callerPid && !w.minimized &&
            w.get_window_type() === Meta.WindowType.NORMAL;
        const window = own(global.display.focus_window) ? global.display.focus_window
            : global.display.list_all_windows().find(own);
        return window ? window.get_monitor() : -1;
    }

    _finish(call, placed) {
        const {GLib} = this._gi;
        if (!this._pending.delete(call))
            return;
        for (const {object, id} of call.handlers) {
            try {
                object.disconnect(id);
            } catch (e) {
                // The window is gone, and its handlers with it.
            }
        }
        call.handlers = [];
        if (call.timeout)
            GLib.source_remove(call.timeout);
        call.invocation.return_value(new GLib.Variant('(b)', [placed]));
    }
}
