"""Zentrivo itself in a headless sway session: started as the test user on a D-Bus session bus
of its own (its tray menu lives there), with a settings folder of its own, and the compositor's
lone Left Shift binding handing each tap to it through `zentrivo --activate`, or (activation
"ask") with no binding at all, so that the program offers to set up its own through sway's IPC."""

import json

import os
import re
import signal
import subprocess
import time

from headless_sway import wait_until
from wayland_harness import grid_point  # noqa: F401 - the tests take it from here with the program

BTN_LEFT = 272
BTN_RIGHT = 273
TRAY_MENU_PATH = "/org/ayatana/NotificationItem/app_zentrivo_desktop/Menu"


def program_path(build):
    return os.path.join(build, "src/platform/linux/zentrivo")


class Program:
    """The program in the session, started at once; `stop` ends it with SIGTERM. `display` is
    the Wayland socket it connects to (the session's own by default); with `wait` false the
    start is not awaited (for a start that is meant to fail)."""

    def __init__(self, desktop, program=None, display=None, wait=True, activation="exec",
                 settings=None):
        self.desktop = desktop
        sway = desktop.sway
        self.program = program or program_path(desktop.build)
        self.home = os.path.join(sway.folder, "home")
        self.activation_record = os.path.join(self.home, "config", "app.zentrivo.desktop",
                                              "desktop-activation.json")
        os.makedirs(os.path.dirname(self.activation_record))
        if activation in ("exec", "helper"):
            # A user who once said no to the program's own bindings: nothing is asked, and the
            # session's `exec --activate` binding is the way in.
            with open(self.activation_record, "w") as record:
                json.dump({"answer": "declined"}, record)
        elif activation == "granted":
            # A user who said yes at an earlier start.
            with open(self.activation_record, "w") as record:
                json.dump({"answer": "granted"}, record)
        if settings is not None:
            with open(os.path.join(os.path.dirname(self.activation_record), "config.json"),
                      "w") as file:
                json.dump(settings, file)
        sway.user.give(self.home)
        self.config_file = os.path.join(self.home, "config", "zentrivo", "config.json")
        self.env = dict(sway.env, HOME=self.home, XDG_CONFIG_HOME=self.home + "/config",
                        NO_AT_BRIDGE="1")
        if display is not None:
            self.env["WAYLAND_DISPLAY"] = display
        self.log_path = os.path.join(sway.folder, "zentrivo.log")
        self.bus_file = os.path.join(self.home, "bus")
        self.log = open(self.log_path, "w")
        # The bus's address is written down so that the test can reach the tray menu.
        self.process = subprocess.Popen(
            sway.user.command(["dbus-run-session", "--", "sh", "-c",
                               'echo "$DBUS_SESSION_BUS_ADDRESS" > "$0"; exec "$1"',
                               self.bus_file, self.program]),
            env=self.env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
            start_new_session=True)
        if activation == "exec":
            sway.bind_release_shift(
                f"env HOME={self.home} XDG_CONFIG_HOME={self.home}/config {self.program} "
                "--activate")
        elif activation == "helper":
            sway.bind_release_shift(
                os.path.join(os.path.dirname(self.program), "zentrivo-activate"))
        if wait:
            self.wait_started()

    def wait_started(self):
        # The settings window's page is up once the program has made its windows; its setup
        # has run once the sign-in entry is there (the folder itself may hold the test's record).
        deadline = time.monotonic() + 20
        while not os.path.exists(os.path.join(self.home, "config", "autostart")):
            assert self.process.poll() is None, self.log_tail()
            assert time.monotonic() < deadline, "the program did not start\n" + self.log_tail()
            time.sleep(0.1)
        time.sleep(1.0)

    def output(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()

    def log_tail(self):
        return "zentrivo log:\n" + "\n".join(self.output().splitlines()[-15:])

    def pid(self):
        """The program's own process, the child of dbus-run-session."""
        def child():
            for name in os.listdir("/proc"):
                if not name.isdigit():
                    continue
                try:
                    with open(f"/proc/{name}/stat") as stat:
                        fields = stat.read().rsplit(")", 1)[1].split()
                    with open(f"/proc/{name}/cmdline", "rb") as line:
                        command = line.read().split(b"\0")[0].decode(errors="replace")
                except OSError:
                    continue
                if int(fields[1]) == self.process.pid and command == self.program:
                    return int(name)
            return None
        return wait_until(child, timeout=10, what="the program's process")

    # The tray menu, through the D-Bus menu the indicator publishes on the program's bus.
    def _gdbus(self, *arguments, check=True):
        with open(self.bus_file) as file:
            address = file.read().strip()
        result = subprocess.run(
            self.desktop.sway.user.command(["gdbus", *arguments]),
            env=dict(self.env, DBUS_SESSION_BUS_ADDRESS=address), capture_output=True,
            text=True, stdin=subprocess.DEVNULL, timeout=10)
        if check and result.returncode != 0:
            raise RuntimeError(f"gdbus {' '.join(arguments)} failed: {result.stderr.strip()}")
        return result.stdout

    def _tray_name(self):
        names = self._gdbus("call", "--session", "--dest", "org.freedesktop.DBus",
                            "--object-path", "/org/freedesktop/DBus", "--method",
                            "org.freedesktop.DBus.ListNames")
        for name in re.findall(r"'(:[0-9.]+)'", names):
            tree = self._gdbus("introspect", "--session", "--dest", name, "--object-path",
                               "/org/ayatana/NotificationItem", check=False)
            if "app_zentrivo_desktop" in tree:
                return name
        return None

    def click_tray_item(self, label):
        name = wait_until(self._tray_name, timeout=10, what="the tray item on D-Bus")
        layout = self._gdbus("call", "--session", "--dest", name, "--object-path",
                             TRAY_MENU_PATH, "--method", "com.canonical.dbusmenu.GetLayout", "--",
                             "0", "-1", "[]")
        items = {}
        for item_id, props in re.findall(r"<\((\d+), \{([^}]*)\}", layout):
            found = re.search(r"'label': <'([^']*)'>", props)
            items[found.group(1) if found else "separator"] = int(item_id)
        self._gdbus("call", "--session", "--dest", name, "--object-path", TRAY_MENU_PATH,
                    "--method", "com.canonical.dbusmenu.Event", "--", str(items[label]),
                    "clicked", "<int32 0>", "0")

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.log.close()


def with_program(test):
    """Runs `test(desktop, program)` with the program started in the test's desktop."""
    def run(desktop):
        program = Program(desktop)
        try:
            test(desktop, program)
        except Exception as error:
            raise AssertionError(f"{error}\n{program.log_tail()}") from error
        finally:
            program.stop()
    run.__name__ = test.__name__
    return run
