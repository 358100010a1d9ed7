// GNOME Shell 45 and later load extensions as ES modules.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

import {PlacerService} from './placer.js';

export default class PellumoPlacerExtension extends Extension {
    enable() {
        this._service = new PlacerService({Gio, GLib, Meta});
        this._service.enable();
    }

    disable() {
        this._service?.disable();
        this._service = null;
    }
}
