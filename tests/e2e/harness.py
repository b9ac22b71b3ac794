"""The real Zentrivo program on a virtual X server, driven like a user would drive it.

Keys go to the X server through XTEST (xdotool), the pointer is read back from the server, a
small recording window (zentrivo-test-window) reports the clicks and keys it receives, and the
tray menu is used through its D-Bus menu (com.canonical.dbusmenu), as a panel would use it.
Nothing here talks to the program by any other way.
"""

import ctypes
import ctypes.util
import json
import os
import queue
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time


def program_declarations():
    """The settings defaults and grid alphabets as the page build generates them from the
    program's declarations (ui/scripts/generate-declarations.mjs)."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui", "src",
                        "generated", "declarations.json")
    with open(path) as file:
        return json.load(file)


def run(*command, env=None, check=True, timeout=20):
    result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout)
    if check and result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed: {result.stderr.strip()}")
    return result.stdout.strip()


def child_processes(parent):
    """{pid: name} of the processes `parent` started (WebKit's web and network processes)."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{entry}/comm") as comm:
                name = comm.read().strip()
        except (OSError, IndexError):
            continue
        # A child that has ended but was not yet reaped runs nothing.
        if int(fields[1]) == parent and fields[0] != "Z":
            found[int(entry)] = name
    return found


class _ClientMessage(ctypes.Structure):
    """XClientMessageEvent (Xlib.h), with its data as five longs."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


def request_close(display_name, window):
    """Asks a top-level window to close the way a window manager's close button does: the
    ICCCM WM_DELETE_WINDOW message. (xdotool's windowclose destroys the window instead.)"""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display_name.encode())
    if not connection:
        raise RuntimeError(f"cannot open {display_name}")
    try:
        message = _ClientMessage(type=33, send_event=1, display=connection, window=window,
                                 format=32)  # 33: ClientMessage
        message.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        message.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        message.data[1] = 0  # CurrentTime
        x11.XSendEvent(connection, window, 0, 0, ctypes.byref(message))
        x11.XSync(connection, 0)
    finally:
        x11.XCloseDisplay(connection)


def wait_until(condition, timeout=10.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


class VirtualDisplay:
    """A fresh Xvfb (kept alive between clients) with a compositor, so transparency is real."""

    def __init__(self, size="1920x1080", monitors=(), compositor=True):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size}x24", "-noreset",
             "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=f":{number}", NO_AT_BRIDGE="1", GTK_A11Y="none",
                        GDK_BACKEND="x11")
        self.helpers = []
        if compositor:
            # Client-side compositing (-n): the overlay's alpha is blended as on a desktop.
            self.helpers.append(subprocess.Popen(["xcompmgr", "-n"], env=self.env,
                                                 stdout=subprocess.DEVNULL,
                                                 stderr=subprocess.DEVNULL))
        # The first logical monitor takes over Xvfb's only output, so that the automatic
        # monitor covering the whole screen goes away; the others have no output of their own.
        for index, (name, x, y, width, height) in enumerate(monitors):
            run("xrandr", "--setmonitor", name,
                f"{width}/{width // 4}x{height}/{height // 4}+{x}+{y}",
                "screen" if index == 0 else "none", env=self.env)

    def xdotool(self, *args):
        return run("xdotool", *args, env=self.env)

    def key(self, *keys, delay=40):
        self.xdotool("key", "--delay", str(delay), *keys)

    def pointer(self):
        out = self.xdotool("getmouselocation", "--shell")
        values = dict(line.split("=") for line in out.splitlines())
        return int(values["X"]), int(values["Y"])

    def move_pointer(self, x, y):
        self.xdotool("mousemove", str(x), str(y))

    def focused_window(self):
        return int(self.xdotool("getwindowfocus", "-f"))

    def window_ids(self, name):
        out = run("xdotool", "search", "--name", f"^{re.escape(name)}$", env=self.env, check=False)
        return [int(line) for line in out.split()]

    def geometry(self, window):
        """(x, y, width, height, viewable) of a window, from the server."""
        if window is None:
            raise AssertionError("the window does not exist")
        out = run("xwininfo", "-id", str(window), env=self.env)
        field = lambda label: re.search(rf"{label}:\s+(-?\d+)", out).group(1)
        return (int(field("Absolute upper-left X")), int(field("Absolute upper-left Y")),
                int(field("Width")), int(field("Height")), "IsViewable" in out)

    def over_screen(self, x, y, width, height):
        """Whether any part of that rectangle lies on the screen (the root window)."""
        out = run("xwininfo", "-root", env=self.env)
        screen_width = int(re.search(r"Width:\s+(\d+)", out).group(1))
        screen_height = int(re.search(r"Height:\s+(\d+)", out).group(1))
        return x < screen_width and y < screen_height and x + width > 0 and y + height > 0

    def screenshot(self, path):
        run("import", "-window", "root", str(path), env=self.env)

    def select_text_at(self, x, y):
        """Selects the text block under (x, y) with a triple click, as a user would, and answers
        it as the X server's primary selection holds it."""
        self.move_pointer(x, y)
        self.xdotool("click", "--repeat", "3", "--delay", "80", "1")
        time.sleep(0.3)
        return run("xclip", "-o", "-selection", "primary", env=self.env, check=False)

    def stop(self):
        for helper in self.helpers:
            helper.kill()
            helper.wait()
        self.server.kill()
        self.server.wait()


class TestWindow:
    """The recording window beneath everything: it holds the focus and reports what it gets."""

    def __init__(self, display, program):
        self.display = display
        self.process = subprocess.Popen([program], env=display.env, stdout=subprocess.PIPE,
                                        text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        first = self.lines.get(timeout=10)
        self.id = int(first.split()[1])

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())

    def focus_and_raise(self):
        self.display.xdotool("windowraise", str(self.id))
        self.display.xdotool("windowfocus", "--sync", str(self.id))
        self.take()

    def wait_for_buttons(self, count, timeout=5.0):
        """Collects lines until `count` button lines arrived, then a short quiet time more."""
        lines = []
        deadline = time.monotonic() + timeout
        while sum(line.startswith("button") for line in lines) < count:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                break
            try:
                lines.append(self.lines.get(timeout=remaining))
            except queue.Empty:
                break
        return lines + self.take()

    def take(self, quiet=0.3):
        """Every line received until nothing new came for `quiet` seconds."""
        lines = []
        while True:
            try:
                lines.append(self.lines.get(timeout=quiet))
            except queue.Empty:
                return [line for line in lines if not line.startswith("focus in")]

    def stop(self):
        self.process.kill()
        self.process.wait()


class Zentrivo:
    """The program under test, with a home, settings folder and runtime folder of its own."""

    def __init__(self, display, program, home=None, extra_env=None, wrapper=()):
        self.display = display
        self.program = program
        # A command the program is started through (for example one that drops privileges).
        self.wrapper = list(wrapper)
        self.home = home or tempfile.mkdtemp(prefix="zentrivo-e2e-")
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env = dict(display.env, HOME=self.home,
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                        XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_RUNTIME_DIR=runtime, WEBKIT_DISABLE_COMPOSITING_MODE="1")
        self.env.update(extra_env or {})
        self.process = None

    @property
    def config_file(self):
        return os.path.join(self.home, "config", "app.zentrivo.desktop", "config.json")

    def launch(self):
        """Starts the program and returns at once; `start` also waits until it is up."""
        self.log = open(os.path.join(self.home, "zentrivo.log"), "w")
        self.process = subprocess.Popen(self.wrapper + [self.program], env=self.env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        return self

    def start(self, page_load_seconds=3.0):
        self.launch()
        wait_until(lambda: self.window("Zentrivo Settings") and self.window("Zentrivo Overlay"),
                   timeout=20, what="both windows")
        wait_until(lambda: self.display.geometry(self.window("Zentrivo Settings"))[4],
                   what="the settings window shown")
        # The pages load in their own processes; give them time to attach their listeners.
        time.sleep(page_load_seconds)
        return self

    def output(self):
        """Everything the program wrote so far, standard error included."""
        with open(os.path.join(self.home, "zentrivo.log")) as log:
            return log.read()

    def log_tail(self, lines=15):
        """The end of the program's own output, and how it ended, for a failure report."""
        try:
            with open(os.path.join(self.home, "zentrivo.log")) as log:
                text = [line.rstrip() for line in log if not line.startswith("DEBUG")]
        except OSError:
            text = []
        state = "running" if self.process and self.process.poll() is None else \
            f"ended with {self.process.returncode if self.process else None}"
        return "\n".join([f"  zentrivo {state}"] + ["  | " + line for line in text[-lines:]])

    def start_second_copy(self):
        return subprocess.run([self.program], env=self.env, capture_output=True, text=True,
                              timeout=20)

    def window(self, title):
        # A search can miss a window while the server changes its tree; ask again.
        for _ in range(5):
            ids = self.display.window_ids(title)
            if ids:
                return ids[0]
            time.sleep(0.1)
        return None

    def overlay(self):
        """(x, y, width, height, shown) of the overlay window. Shown means mapped and over the
        screen: the window stays mapped while hidden, parked off the screen."""
        x, y, width, height, viewable = self.display.geometry(self.window("Zentrivo Overlay"))
        return x, y, width, height, viewable and self.display.over_screen(x, y, width, height)

    def overlay_shown(self):
        return self.overlay()[4]

    def settings(self):
        return self.display.geometry(self.window("Zentrivo Settings"))

    def close_settings(self):
        """The settings window's close button, as a window manager sends it."""
        request_close(self.display.env["DISPLAY"], self.window("Zentrivo Settings"))

    def children(self):
        """{pid: name} of the processes the program runs (WebKit's web and network processes)."""
        return child_processes(self.process.pid)

    def open_overlay_with_left_shift(self):
        self.display.key("Shift_L")
        wait_until(self.overlay_shown, timeout=3, what="the overlay to open")

    def wait_overlay_hidden(self):
        wait_until(lambda: not self.overlay_shown(), timeout=3, what="the overlay to close")

    # The tray menu, through the D-Bus menu the indicator publishes.
    def _bus_name(self):
        names = run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                    "--object-path", "/org/freedesktop/DBus", "--method",
                    "org.freedesktop.DBus.ListNames", env=self.env)
        for name in re.findall(r"'(:[0-9.]+)'", names):
            pid = run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                      "--object-path", "/org/freedesktop/DBus", "--method",
                      "org.freedesktop.DBus.GetConnectionUnixProcessID", name,
                      env=self.env, check=False)
            if re.search(rf"\b{self.process.pid}\b", pid):
                tree = run("gdbus", "introspect", "--session", "--dest", name, "--object-path",
                           "/org/ayatana/NotificationItem", env=self.env, check=False)
                if "app_zentrivo_desktop" in tree:
                    return name
        return None

    MENU_PATH = "/org/ayatana/NotificationItem/app_zentrivo_desktop/Menu"

    def tray_items(self):
        name = wait_until(self._bus_name, timeout=10, what="the tray item on D-Bus")
        layout = run("gdbus", "call", "--session", "--dest", name, "--object-path",
                     self.MENU_PATH, "--method", "com.canonical.dbusmenu.GetLayout", "--", "0",
                     "-1", "[]", env=self.env)
        items = {}
        for item_id, props in re.findall(r"<\((\d+), \{([^}]*)\}", layout):
            label = re.search(r"'label': <'([^']*)'>", props)
            items[label.group(1) if label else "separator"] = int(item_id)
        return name, items

    def click_tray_item(self, label, ends_the_program=False):
        name, items = self.tray_items()
        # An item that ends the program may take the process off the bus before the menu's
        # reply goes out; the test then judges by the exit itself.
        run("gdbus", "call", "--session", "--dest", name, "--object-path", self.MENU_PATH,
            "--method", "com.canonical.dbusmenu.Event", "--", str(items[label]), "clicked",
            "<int32 0>", "0", env=self.env, check=not ends_the_program)

    def wait_exit(self, timeout=10):
        return self.process.wait(timeout=timeout)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


class Scenario:
    """One test file: a fresh display, the recording window and the program (the build's own,
    or `program`, for instance one unpacked from the package)."""

    def __init__(self, build, size="1920x1080", monitors=(), start=True, program=None):
        self.display = VirtualDisplay(size, monitors)
        self.window = TestWindow(self.display,
                                 os.path.join(build, "tests/e2e/zentrivo-test-window"))
        self.app = Zentrivo(self.display,
                            program or os.path.join(build, "src/platform/linux/zentrivo"))
        if start:
            self.app.start()
            self.window.focus_and_raise()

    def close(self):
        self.app.stop()
        self.window.stop()
        self.display.stop()


def run_file(tests, build, **scenario_options):
    """Runs each test of one file on a fresh scenario of its own (a new X server, program and
    recording window), so that one failure cannot leave state behind for the next. Prints one
    line per test and the file's summary line. Answers (passed, failed)."""
    passed = failed = 0
    for test in tests:
        started = time.monotonic()
        scenario = None
        try:
            scenario = Scenario(build, **scenario_options)
            test(scenario)
            passed += 1
            print(f"PASS {test.__name__} ({time.monotonic() - started:.1f} s)", flush=True)
        except Exception as error:  # noqa: BLE001 - every failure is reported
            failed += 1
            print(f"FAIL {test.__name__}: {type(error).__name__}: {error}", flush=True)
            if scenario is not None:
                print(scenario.app.log_tail(), flush=True)
        finally:
            if scenario is not None:
                scenario.close()
    print(f"{passed} passed, {failed} failed", flush=True)
    return passed, failed
