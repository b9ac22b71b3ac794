// Zentrivo's GNOME Shell bridge: the compositor services that GNOME offers no ordinary program,
// and nothing more. The program stays the only state machine and the only painter; this shows
// the picture it painted, hands it the keys while that picture is shown, moves and clicks the
// pointer for it, and tells it of the lone Left Shift tap and of the monitors.
//
// Any program on the session bus can call an exported object, so the bridge obeys one caller
// only: the connection that registered and whose process runs the program named in
// metadata.json. Until then every method but Register is refused, nothing is taken from the
// user, and nothing is sent.
//
// This file is written once for every shell: the build puts the shell's imports before it
// (Gio, GLib, Clutter, Cogl, St and Main) and its entry point after it.

const BRIDGE_PATH = '/app/zentrivo/ShellBridge';
const BRIDGE_INTERFACE = 'app.zentrivo.ShellBridge';
const BRIDGE_VERSION = 1;
const BRIDGE_XML = `<node>
  <interface name="app.zentrivo.ShellBridge">
    <method name="Register"><arg type="u" direction="out" name="version"/></method>
    <method name="Unregister"/>
    <method name="SetPicture">
      <arg type="h" direction="in" name="pixels"/>
      <arg type="u" direction="in" name="width"/>
      <arg type="u" direction="in" name="height"/>
      <arg type="u" direction="in" name="stride"/>
    </method>
    <method name="Show">
      <arg type="i" direction="in" name="x"/><arg type="i" direction="in" name="y"/>
      <arg type="i" direction="in" name="width"/><arg type="i" direction="in" name="height"/>
    </method>
    <method name="Hide"/>
    <method name="MovePointer">
      <arg type="d" direction="in" name="x"/><arg type="d" direction="in" name="y"/>
    </method>
    <method name="PointerButton">
      <arg type="u" direction="in" name="button"/><arg type="b" direction="in" name="pressed"/>
    </method>
    <method name="Scroll">
      <arg type="b" direction="in" name="horizontal"/><arg type="i" direction="in" name="steps"/>
    </method>
    <method name="WatchTap"><arg type="b" direction="in" name="watch"/></method>
    <method name="GetLayout">
      <arg type="a(iiiid)" direction="out" name="monitors"/>
      <arg type="d" direction="out" name="pointer_x"/><arg type="d" direction="out" name="pointer_y"/>
    </method>
    <signal name="Tap"/>
    <signal name="Key">
      <arg type="u" name="keysym"/><arg type="u" name="keycode"/><arg type="b" name="pressed"/>
    </signal>
    <signal name="LayoutChanged"/>
  </interface>
</node>`;

const LOCATE_SCHEMA = 'org.gnome.desktop.interface';
const LOCATE_KEY = 'locate-pointer';
const LOCATE_KEY_SCHEMA = 'org.gnome.mutter';
const LOCATE_KEY_NAME = 'locate-pointer-key';

class ZentrivoBridge {
    constructor(program) {
        this._program = program;
        this._exported = null;
        this._client = null;
        this._clientWatch = 0;
        this._pointer = null;
        this._overlay = null;
        this._grab = null;
        this._keySignals = [];
        this._tap = null;
        this._layoutSignal = 0;
    }

    enable() {
        this._exported = Gio.DBusExportedObject.wrapJSObject(BRIDGE_XML, this);
        this._exported.export(Gio.DBus.session, BRIDGE_PATH);
    }

    disable() {
        this._forgetClient();
        this._exported.unexport();
        this._exported = null;
    }

    // Every method checks its caller before anything else; `body` gets the call's arguments.
    _obeyClient(invocation, body) {
        if (this._client === null || invocation.get_sender() !== this._client) {
            invocation.return_dbus_error('app.zentrivo.ShellBridge.Refused',
                'Only the registered Zentrivo program may use this bridge');
            return;
        }
        try {
            const answer = body();
            invocation.return_value(answer === undefined ? null : answer);
        } catch (error) {
            invocation.return_dbus_error('app.zentrivo.ShellBridge.Failed', String(error));
        }
    }

    _callerProgram(sender) {
        const [pid] = Gio.DBus.session.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus',
            'org.freedesktop.DBus', 'GetConnectionUnixProcessID', new GLib.Variant('(s)', [sender]),
            new GLib.VariantType('(u)'), Gio.DBusCallFlags.NONE, 1000, null).deepUnpack();
        return GLib.file_read_link(`/proc/${pid}/exe`);
    }

    RegisterAsync(_parameters, invocation) {
        const sender = invocation.get_sender();
        let program = null;
        try {
            program = this._callerProgram(sender);
        } catch (error) {
            program = null;
        }
        if (program !== this._program) {
            invocation.return_dbus_error('app.zentrivo.ShellBridge.Refused',
                'Only the Zentrivo program may use this bridge');
            return;
        }
        if (this._client !== null && this._client !== sender) {
            invocation.return_dbus_error('app.zentrivo.ShellBridge.Busy',
                'Another Zentrivo program is using this bridge');
            return;
        }
        if (this._client === null) {
            this._client = sender;
            this._clientWatch = Gio.DBus.session.watch_name(sender, Gio.BusNameWatcherFlags.NONE,
                null, () => this._forgetClient());
            const seat = Clutter.get_default_backend().get_default_seat();
            this._pointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
            this._layoutSignal = Main.layoutManager.connect('monitors-changed',
                () => this._emit('LayoutChanged', null));
        }
        invocation.return_value(new GLib.Variant('(u)', [BRIDGE_VERSION]));
    }

    UnregisterAsync(_parameters, invocation) {
        this._obeyClient(invocation, () => this._forgetClient());
    }

    // Whatever the program held ends with it: the overlay, the keys, the pointer device, and the
    // user's Locate Pointer comes back.
    _forgetClient() {
        this._hide();
        if (this._overlay !== null) {
            this._overlay.destroy();
            this._overlay = null;
        }
        this._watchTap(false);
        if (this._layoutSignal !== 0) {
            Main.layoutManager.disconnect(this._layoutSignal);
            this._layoutSignal = 0;
        }
        if (this._clientWatch !== 0) {
            Gio.DBus.session.unwatch_name(this._clientWatch);
            this._clientWatch = 0;
        }
        this._pointer = null;
        this._client = null;
    }

    // Signals go to the program alone, never to the whole bus: the keys typed to the overlay are
    // the user's.
    _emit(name, parameters) {
        if (this._client === null)
            return;
        Gio.DBus.session.emit_signal(this._client, BRIDGE_PATH, BRIDGE_INTERFACE, name, parameters);
    }

    _overlayActor() {
        if (this._overlay === null) {
            // Reactive, because Clutter delivers a key only along reactive actors; it is picked
            // only while shown, when the grab holds the pointer anyway, and the program ends
            // the grab and hides it before each click, so clicks still reach the window beneath.
            this._overlay = new St.Widget({reactive: true, can_focus: true, visible: false});
            Main.layoutManager.uiGroup.add_child(this._overlay);
            this._keySignals = ['key-press-event', 'key-release-event'].map(signal =>
                this._overlay.connect(signal, (_actor, event) => {
                    this._emit('Key', new GLib.Variant('(uub)', [event.get_key_symbol(),
                        event.get_key_code(), signal === 'key-press-event']));
                    return Clutter.EVENT_STOP;
                }));
        }
        return this._overlay;
    }

    SetPictureAsync(parameters, invocation) {
        this._obeyClient(invocation, () => {
            const [index, width, height, stride] = parameters;
            const fds = invocation.get_message().get_unix_fd_list();
            if (fds === null)
                throw new Error('the picture came without its pixels');
            const fd = fds.get(index);
            // The picture is mapped, not copied: the texture upload reads it straight away.
            const stream = new Gio.UnixInputStream({fd, close_fd: true});
            try {
                if (width <= 0 || height <= 0 || stride < width * 4 || stride * height > 1 << 28)
                    throw new Error(`the picture's size ${width}x${height} is out of range`);
                const pixels = GLib.MappedFile.new_from_fd(fd, false).get_bytes();
                if (pixels.get_size() < stride * height)
                    throw new Error('the picture holds fewer pixels than its size says');
                const content = St.ImageContent.new_with_preferred_size(width, height);
                setImageBytes(content, pixels, width, height, stride);
                this._overlayActor().set_content(content);
            } finally {
                stream.close(null);
            }
        });
    }

    ShowAsync(parameters, invocation) {
        this._obeyClient(invocation, () => {
            const [x, y, width, height] = parameters;
            const overlay = this._overlayActor();
            overlay.set_position(x, y);
            overlay.set_size(width, height);
            // Above every window and every other piece of the shell.
            Main.layoutManager.uiGroup.set_child_above_sibling(overlay, null);
            overlay.show();
            if (this._grab === null)
                this._grab = Main.pushModal(overlay);
        });
    }

    // The grab ends before anything else the program asks for: a click made during it would not
    // reach the application.
    _hide() {
        if (this._grab !== null) {
            Main.popModal(this._grab);
            this._grab = null;
        }
        if (this._overlay !== null)
            this._overlay.hide();
    }

    HideAsync(_parameters, invocation) {
        this._obeyClient(invocation, () => this._hide());
    }

    MovePointerAsync(parameters, invocation) {
        this._obeyClient(invocation, () => {
            const [x, y] = parameters;
            this._pointer.notify_absolute_motion(GLib.get_monotonic_time(), x, y);
        });
    }

    PointerButtonAsync(parameters, invocation) {
        this._obeyClient(invocation, () => {
            const [button, pressed] = parameters;
            if (button !== Clutter.BUTTON_PRIMARY && button !== Clutter.BUTTON_SECONDARY)
                throw new Error(`no such button: ${button}`);
            this._pointer.notify_button(GLib.get_monotonic_time(), button,
                pressed ? Clutter.ButtonState.PRESSED : Clutter.ButtonState.RELEASED);
        });
    }

    ScrollAsync(parameters, invocation) {
        this._obeyClient(invocation, () => {
            const [horizontal, steps] = parameters;
            const backwards = steps < 0;
            let direction = backwards ? Clutter.ScrollDirection.UP : Clutter.ScrollDirection.DOWN;
            if (horizontal)
                direction = backwards ? Clutter.ScrollDirection.LEFT : Clutter.ScrollDirection.RIGHT;
            for (let step = 0; step < Math.min(Math.abs(steps), 100); step++) {
                this._pointer.notify_discrete_scroll(GLib.get_monotonic_time(), direction,
                    Clutter.ScrollSource.WHEEL);
            }
        });
    }

    // The lone Left Shift tap is mutter's own lone-modifier rule, the one behind Locate Pointer:
    // it fires on a tap or a long hold of the key alone, never when another key or a button
    // came between, and the application keeps every key. While the program watches, the key is
    // Left Shift, the feature is on and its ripple is not drawn; afterwards all three are as the
    // user had them.
    _watchTap(watch) {
        if (watch === (this._tap !== null))
            return;
        if (watch) {
            const locate = new Gio.Settings({schema_id: LOCATE_SCHEMA});
            const key = new Gio.Settings({schema_id: LOCATE_KEY_SCHEMA});
            this._tap = {
                locate, key,
                wasEnabled: locate.get_boolean(LOCATE_KEY),
                wasKey: key.get_string(LOCATE_KEY_NAME),
                ripple: Main.locatePointer.show,
                signal: global.connect('locate-pointer', () => this._emit('Tap', null)),
            };
            Main.locatePointer.show = () => {};
            key.set_string(LOCATE_KEY_NAME, 'Shift_L');
            locate.set_boolean(LOCATE_KEY, true);
        } else {
            const tap = this._tap;
            this._tap = null;
            global.disconnect(tap.signal);
            tap.locate.set_boolean(LOCATE_KEY, tap.wasEnabled);
            tap.key.set_string(LOCATE_KEY_NAME, tap.wasKey);
            Main.locatePointer.show = tap.ripple;
        }
    }

    WatchTapAsync(parameters, invocation) {
        this._obeyClient(invocation, () => this._watchTap(parameters[0]));
    }

    GetLayoutAsync(_parameters, invocation) {
        this._obeyClient(invocation, () => {
            const monitors = Main.layoutManager.monitors.map(monitor =>
                [monitor.x, monitor.y, monitor.width, monitor.height, monitor.geometry_scale]);
            const [x, y] = global.get_pointer();
            return new GLib.Variant('(a(iiiid)dd)', [monitors, x, y]);
        });
    }
}

// Shells up to 45 keep the pixels in a Clutter image; later ones also want the Cogl context.
function setImageBytes(content, pixels, width, height, stride) {
    const format = Cogl.PixelFormat.BGRA_8888_PRE;
    if (Clutter.Image !== undefined) {
        content.set_bytes(pixels, format, width, height, stride);
        return;
    }
    const context = global.stage.context.get_backend().get_cogl_context();
    content.set_bytes(context, pixels, format, width, height, stride);
}
