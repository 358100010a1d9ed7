// The behaviour both variants of the extension share: one D-Bus method on the session bus that
// maximizes and activates the first window of a program the launcher has just started. Written as
// an ES module for GNOME 45 and later; the build derives the copy for GNOME 43 and 44 from it.
// Nothing else is done: no window is ever touched but the one asked for.

const ObjectPath = '/org/pellumo/WindowPlacer';
const InterfaceXml = `<node>
  <interface name="org.pellumo.WindowPlacer1">
    <method name="MaximizeAndActivate">
      <arg type="au" name="pids" direction="in"/>
      <arg type="as" name="appIds" direction="in"/>
      <arg type="u" name="timeoutMs" direction="in"/>
      <arg type="b" name="placed" direction="out"/>
    </method>
  </interface>
</node>`;

// Limits on what a caller may ask, so that no call can keep the shell busy.
const MaxPids = 256;
const MaxAppIds = 16;
const MaxAppIdLength = 255;
const MaxTimeoutMs = 10000;
const MaxPendingCalls = 32;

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
        const {Gio} = this._gi;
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
            // Windows that were there before the call are taken only by their process.
            before: new Set(global.display.list_all_windows()),
            handlers: [],
            timeout: 0,
        };
        this._pending.add(call);
        const existing = global.display.list_all_windows().find(w => this._matches(call, w));
        if (existing) {
            this._place(call, existing);
            return;
        }
        this._watchNewWindows(call, timeoutMs);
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
        if (call.pids.has(window.get_pid()))
            return true;
        if (call.before.has(window))
            return false;
        // Programs that hand their window to another process, a sandbox or a running instance
        // are known by the names they give it.
        return [window.get_gtk_application_id(), window.get_sandboxed_app_id(),
            window.get_wm_class(), window.get_wm_class_instance()]
            .some(id => id && call.appIds.has(id.toLowerCase()));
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
        window.maximize(Meta.MaximizeFlags.BOTH);
        window.activate(global.get_current_time());
        this._finish(call, true);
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
