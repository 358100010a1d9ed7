// GNOME Shell 43 and 44 load extensions through the legacy imports object.
const {Gio, GLib, Meta} = imports.gi;
const ExtensionUtils = imports.misc.extensionUtils;

class PellumoPlacerExtension {
    enable() {
        const {PlacerService} = ExtensionUtils.getCurrentExtension().imports.placer;
        this._service = new PlacerService({Gio, GLib, Meta});
        this._service.enable();
    }

    disable() {
        this._service?.disable();
        this._service = null;
    }
}

function init() {
    return new PellumoPlacerExtension();
}
