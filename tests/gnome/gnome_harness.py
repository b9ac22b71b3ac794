"""One GNOME test's world: headless gnome-shell 43 with Zentrivo's extension, a fullscreen witness
window holding the keyboard focus, the tests' keyboard (a virtual keyboard of the shell's seat,
typing at a person's pace), and the program under test on the shell's own session bus, which is
where the extension answers it."""

import json
import os
import re
import signal
import subprocess
import time

from headless_gnome import HeadlessGnome
from headless_sway import wait_until
from wayland_clients import Witness, evdev_code

# The tests' key names: evdev key names without their prefix, or one of these.
KEY_NAMES = {"Shift_L": "KEY_LEFTSHIFT", "Shift_R": "KEY_RIGHTSHIFT", "Escape": "KEY_ESC",
             "Return": "KEY_ENTER",
             "Control_L": "KEY_LEFTCTRL", "Alt_L": "KEY_LEFTALT"}
SETTINGS_TITLE = "Zentrivo Settings"
WITNESS_APP_ID = "zentrivo-witness"


def key_code(name):
    return evdev_code(KEY_NAMES.get(name, "KEY_" + name.upper()))


class GnomeDesktop:
    """The session of one test: GNOME with the extension (or without it), and the witness."""

    def __init__(self, build, extension=True):
        self.build = build
        self.shell = HeadlessGnome(build, extension=extension)
        self.witness = None
        try:
            self.witness = Witness(self.shell, build, app_id=WITNESS_APP_ID, fullscreen=True)
            covers = ["configure", "1920", "1080"]
            if not any(event.words[:3] == covers for event in self.witness.history):
                self.witness.wait_for(lambda event: event.words[:3] == covers, timeout=10,
                                      what="the witness to cover the monitor")
            self.focus(WITNESS_APP_ID)
            self.witness.wait_for(lambda event: event.text == "keyboard enter", timeout=10,
                                  what="the witness to get the keyboard")
            self.witness.take()
        except BaseException:
            self.close()
            raise

    def log_tail(self):
        return self.shell.log_tail()

    def close(self):
        if self.witness is not None:
            self.witness.stop()
        self.shell.stop()

    # The keyboard.
    def type(self, *steps, delay_ms=100, hold_ms=30):
        """Types the steps, keys `delay_ms` apart, each held `hold_ms`: "g", "Shift_L+g" (the
        modifiers down first, up last), "down:Shift_L" and "up:Shift_L". The shell plays them
        on its own clock, so the pace does not depend on the bus; returns once all are typed."""
        events = []
        at = 0
        for step in steps:
            kind, _, keys = step.rpartition(":")
            codes = [key_code(name) for name in keys.split("+")]
            if kind in ("down", "up"):
                events += [(at, code, kind == "down") for code in codes]
            else:
                events += [(at, code, True) for code in codes]
                events += [(at + hold_ms, code, False) for code in reversed(codes)]
            at += delay_ms + hold_ms
        plan = ",".join(f"[{when},{code},{'true' if down else 'false'}]"
                        for when, code, down in events)
        self.shell.eval(
            "(() => { const C = imports.gi.Clutter; const G = imports.gi.GLib; "
            "global.__zk = global.__zk || C.get_default_backend().get_default_seat()"
            ".create_virtual_device(C.InputDeviceType.KEYBOARD_DEVICE); "
            f"for (const [when, code, down] of [{plan}]) G.timeout_add(G.PRIORITY_HIGH, when, "
            "() => { global.__zk.notify_key(G.get_monotonic_time(), code, down ? "
            "C.KeyState.PRESSED : C.KeyState.RELEASED); return G.SOURCE_REMOVE; }); "
            "return 1; })()")
        time.sleep(at / 1000 + 0.15)

    # The shell's state.
    def modal(self):
        """Whether an actor holds the shell's grab (the overlay while shown, or the shell's own
        UI)."""
        return self.shell.eval("imports.ui.main.modalCount") != "0"

    def overlay(self):
        """The extension's overlay actor as the shell shows it: (visible, x, y, width,
        height), or None before it was ever made."""
        answer = self.shell.eval(
            "(() => { const b = imports.ui.main.extensionManager.lookup('zentrivo@zentrivo.app')"
            ".stateObj._bridge; const o = b._overlay; if (o === null) return 'none'; "
            "return [o.visible, o.x, o.y, o.width, o.height].join(' '); })()")
        if answer.strip('"') == "none":
            return None
        visible, *numbers = answer.strip('"').split()
        return (visible == "true", *(round(float(number)) for number in numbers))

    def focus(self, app_id=None, title=None):
        """Activates the window of that app id, or of that title."""
        test = f"w.get_wm_class() === '{app_id}'" if app_id else f"w.get_title() === '{title}'"
        self.shell.eval(
            "(() => { const w = global.get_window_actors().map(a => a.meta_window)"
            f".find(w => {test}); w.activate(global.get_current_time()); return 1; }})()")

    def has_window(self, title):
        return self.shell.eval(f"global.get_window_actors().some(a => a.meta_window.get_title()"
                               f" === '{title}')") == "true"

    def locate_pointer_settings(self):
        """The user's Locate Pointer: "<on> <key>", as in GNOME's settings."""
        return self.shell.eval(
            "[new imports.gi.Gio.Settings({schema_id: 'org.gnome.desktop.interface'})"
            ".get_boolean('locate-pointer'), new imports.gi.Gio.Settings({schema_id: "
            "'org.gnome.mutter'}).get_string('locate-pointer-key')].join(' ')").strip('"')

    def open_overlay(self, monitor=(0, 0, 1920, 1080)):
        """A lone Left Shift tap, and the overlay shown over the monitor with the keys."""
        self.type("Shift_L")
        wait_until(lambda: self.overlay() == (True, *monitor), timeout=5,
                   what=f"the overlay shown over the monitor {monitor}")
        assert self.modal(), "the overlay is shown but does not hold the keys"

    def tap_opens_nothing(self):
        """Whether a lone Left Shift tap leaves the overlay closed."""
        self.type("Shift_L")
        time.sleep(0.5)
        overlay = self.overlay()
        return not self.modal() and (overlay is None or not overlay[0])

    def close_window(self, title):
        """Closes the window of that title, if it is there."""
        self.shell.eval(
            "(() => { for (const a of global.get_window_actors()) if (a.meta_window.get_title()"
            f" === '{title}') a.meta_window.delete(global.get_current_time()); return 1; }})()")


class GnomeProgram:
    """The program on the shell's session bus, as the test user, with a home of its own. Its
    settings window, which opens at the start, is closed and the witness focused again, as a
    user would. `consent` is the answer the user gave before to the Locate Pointer question
    (None: never asked), `config` the settings saved before (None: none)."""

    def __init__(self, desktop, wait=True, consent="yes", config=None):
        shell = desktop.shell
        self.desktop = desktop
        self.program = os.path.join(desktop.build, "src/platform/linux/zentrivo")
        self.home = shell.shared_folder("home")
        folder = os.path.join(self.home, "config", "app.zentrivo.desktop")
        self.config_file = os.path.join(folder, "config.json")
        self.consent_file = os.path.join(folder, "gnome-locate-pointer")
        os.makedirs(folder)
        if consent is not None:
            with open(self.consent_file, "w") as file:
                file.write(consent + "\n")
        if config is not None:
            with open(self.config_file, "w") as file:
                json.dump(config, file)
        shell.user.give(self.home)
        self.env = dict(shell.env, HOME=self.home, XDG_CONFIG_HOME=self.home + "/config")
        self.log_path = os.path.join(self.home, "zentrivo.log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(
            shell.user.command([self.program]), env=self.env, stdin=subprocess.DEVNULL,
            stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        if wait:
            self.wait_started()

    def wait_started(self):
        shell = self.desktop.shell
        wait_until(lambda: self.process.poll() is not None or
                   self.desktop.has_window(SETTINGS_TITLE), timeout=30,
                   what="the settings window")
        assert self.process.poll() is None, "the program ended at start\n" + self.log_tail()
        self.desktop.close_window(SETTINGS_TITLE)
        self.desktop.focus(WITNESS_APP_ID)
        wait_until(lambda: shell.eval("(() => { const w = global.display.focus_window; "
                                      f"return w !== null && w.get_wm_class() === "
                                      f"'{WITNESS_APP_ID}'; }})()") == "true",
                   timeout=10, what="the witness to have the keyboard")
        self.desktop.witness.take()

    def output(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()

    def log_tail(self):
        return "zentrivo log:\n" + "\n".join(self.output().splitlines()[-15:])

    def bus_name(self):
        """The unique name the extension knows the program by."""
        shell = self.desktop.shell
        answer = shell.eval("String(imports.ui.main.extensionManager.lookup("
                            "'zentrivo@zentrivo.app').stateObj._bridge._client)")
        match = re.search(r":\d+\.\d+", answer)
        return match.group(0) if match else None

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.log.close()


def with_gnome_program(test):
    """Runs `test(desktop, program)` with the program started on the test's GNOME."""
    def run(desktop):
        program = GnomeProgram(desktop)
        try:
            test(desktop, program)
        except Exception as error:
            raise AssertionError(f"{error}\n{program.log_tail()}") from error
        finally:
            program.stop()
    run.__name__ = test.__name__
    return run
