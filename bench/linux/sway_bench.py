"""The Linux program's figures under a real Wayland compositor: headless sway from the Wayland
tests' harness (tests/wayland), the program opened by the compositor's lone Left Shift binding
(`zentrivo --activate`), keys typed by the tests' virtual keyboard with the real "us" keymap.

What reaches the screen is read with grim (one process per look, so a look costs several
milliseconds, measured and printed beside the figures); where the pointer lands is read from the
witness window, which stamps every event it receives with the monotonic clock this script uses.
"""

import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "wayland"))
from wayland_harness import Desktop  # noqa: E402
from zentrivo_session import Program  # noqa: E402

# The region watched on HEADLESS-1 (1920 x 1080 at scale 1), the same as on X11.
REGION = (956, 96, 8, 8)


class SwayScreen:
    """Looks at one small region of the layout through grim."""

    def __init__(self, sway):
        self.sway = sway
        x, y, width, height = REGION
        self.command = ["grim", "-t", "ppm", "-g", f"{x},{y} {width}x{height}", "-"]

    def region(self):
        return subprocess.run(self.command, env=self.sway.env, capture_output=True,
                              stdin=subprocess.DEVNULL, check=True, timeout=10).stdout

    def wait_changed(self, before, timeout=8.0):
        """The time the first look that differs from `before` finished, or None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.region() != before:
                return time.monotonic()
        return None

    def settled_change(self, before, sent, timeout=8.0, quiet=0.3):
        """When the region last changed before it stayed unchanged for `quiet` seconds."""
        changed = None
        while True:
            now = time.monotonic()
            if changed is None and now - sent > timeout:
                return None
            if changed is not None and now - changed > quiet:
                return changed
            region = self.region()
            if region != before:
                changed = time.monotonic()
                before = region


class SwaySubject:
    """The program under headless sway with the witness on HEADLESS-1 and the keyboard."""

    def __init__(self, build):
        # One output: grim's look costs less with fewer pixels to copy.
        self.desktop = Desktop(build, outputs=((1920, 1080, 1),))
        try:
            self.program = Program(self.desktop)
        except BaseException:
            self.desktop.close()
            raise
        self.screen = SwayScreen(self.desktop.sway)
        self.keyboard, self.witness = self.desktop.keyboard, self.desktop.witness

    def tap_left_shift(self):
        """Presses Left Shift, then releases it; answers the time of the release, which fires
        the compositor's binding."""
        self.keyboard.type("down:Shift_L")
        sent = time.monotonic()
        self.keyboard.type("up:Shift_L")
        return sent

    def type_now(self, key):
        sent = time.monotonic()
        self.keyboard.type(key)
        return sent

    def close_overlay(self, baseline):
        self.keyboard.type("Escape")
        deadline = time.monotonic() + 3
        while self.screen.region() != baseline:
            if time.monotonic() > deadline:
                raise RuntimeError("sway: the overlay stayed on screen")
        self.witness.take(quiet=0.1)

    def pids(self, process_tree):
        return process_tree(self.program.pid())

    def stop(self):
        self.program.stop()
        self.desktop.close()


def activation_latencies(subject, runs):
    """From the release of Left Shift to the witness losing the keyboard (the compositor gives
    it to the overlay when its first picture is mapped; stamped by the witness), and to grim
    first seeing the overlay."""
    baseline = subject.screen.region()
    mapped, seen = [], []
    for _ in range(runs):
        subject.witness.take(quiet=0.05)
        sent = subject.tap_left_shift()
        leave = subject.witness.wait_for(lambda event: event.text == "keyboard leave",
                                         what="the overlay to take the keyboard")
        drawn = subject.screen.wait_changed(baseline)
        if drawn is None:
            raise RuntimeError("sway: nothing drawn after the tap")
        mapped.append(leave.time - sent)
        seen.append(drawn - sent)
        time.sleep(0.05)
        subject.close_overlay(baseline)
        time.sleep(0.1)
    return mapped, seen


LEVELS = (("level 1 to 2", "g"), ("level 2 to 3", "a"), ("level 3 to 1 (Backspace)",
                                                          "BackSpace"))


def level_latencies(subject, runs):
    baseline = subject.screen.region()
    times = {name: [] for name, _ in LEVELS}
    misses = {name: 0 for name, _ in LEVELS}
    for _ in range(runs):
        subject.tap_left_shift()
        if subject.screen.wait_changed(baseline) is None:
            raise RuntimeError("sway: did not open for the level changes")
        time.sleep(0.5)
        for name, key in LEVELS:
            before = subject.screen.region()
            sent = subject.type_now(key)
            changed = subject.screen.settled_change(before, sent)
            if changed is None:
                misses[name] += 1
            else:
                times[name].append(changed - sent)
        subject.close_overlay(baseline)
        time.sleep(0.2)
    return times, misses


def selection_latencies(subject, runs, spacing=0.1):
    """From the final key (Z, `spacing` after A) to the witness's first pointer event, and to
    its button press, both stamped by the witness."""
    witness = subject.witness
    moved, clicked = [], []
    for _ in range(runs):
        # The pointer starts away from the target, so that the target is a motion.
        subject.tap_left_shift()
        witness.wait_for(lambda event: event.text == "keyboard leave", what="the overlay")
        subject.keyboard.type("g", "a")
        time.sleep(max(spacing - subject.keyboard.delay_ms / 1000, 0))
        sent = subject.type_now("z")
        motion = witness.wait_for(lambda event: event.words[:2] in (["pointer", "motion"],
                                                                    ["pointer", "enter"]),
                                  what="the pointer at the target")
        press = witness.wait_for(lambda event: event.words[:3] == ["pointer", "button", "press"],
                                 what="the click")
        moved.append(motion.time - sent)
        clicked.append(press.time - sent)
        witness.wait_for(lambda event: event.text == "keyboard enter", what="the keyboard back")
        # Alt on the final key moves without clicking: back to the far corner for the next run.
        subject.tap_left_shift()
        witness.wait_for(lambda event: event.text == "keyboard leave", what="the overlay")
        subject.keyboard.type("semicolon", "slash", "Alt_L+slash")
        witness.wait_for(lambda event: event.text == "keyboard enter", what="the keyboard back")
        witness.take(quiet=0.15)
    return moved, clicked


def grim_look_ms(screen, looks=20):
    times = []
    for _ in range(looks):
        started = time.monotonic()
        screen.region()
        times.append(time.monotonic() - started)
    return statistics.median(times) * 1000


def measure_sway(build, options, memory_mb, process_tree, selections):
    subject = SwaySubject(build)
    results = {}
    try:
        time.sleep(2.0)  # let the pages finish loading before anything is timed
        results["grim_look_ms"] = grim_look_ms(subject.screen)
        results["memory_start"] = memory_mb(subject.pids(process_tree))
        results["activation"], results["activation_seen"] = activation_latencies(subject,
                                                                                  options.runs)
        results["levels"] = level_latencies(subject, options.level_runs)
        results["moved"], results["clicked"] = selection_latencies(subject, selections)
        results["memory_after"] = memory_mb(subject.pids(process_tree))
    finally:
        subject.stop()
    return results


def test_module(name, build):
    """A module of tests/wayland, which reads the build folder from its command line."""
    import importlib
    saved = sys.argv
    sys.argv = [name, build]
    try:
        return importlib.import_module(name)
    finally:
        sys.argv = saved


class SwayBindingWatch:
    """A subscriber of sway's `binding` events beside the program's: stamps, with this script's
    monotonic clock, when sway reports the Left Shift release binding, which is when the program
    (subscribed the same way) learns of the tap."""

    def __init__(self, sway):
        import json
        import socket
        import struct
        import threading
        self.times = []
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.connect(sway.env["SWAYSOCK"])
        payload = json.dumps(["binding"]).encode()
        self._socket.sendall(b"i3-ipc" + struct.pack("=II", len(payload), 2) + payload)

        def read():
            buffer = b""
            while True:
                try:
                    data = self._socket.recv(65536)
                except OSError:
                    return
                if not data:
                    return
                now = time.monotonic()
                buffer += data
                while len(buffer) >= 14:
                    length, kind = struct.unpack("=II", buffer[6:14])
                    if len(buffer) < 14 + length:
                        break
                    body, buffer = buffer[14:14 + length], buffer[14 + length:]
                    if kind == 0x80000005 and b"zentrivo-shift-released" in body:
                        self.times.append(now)
        threading.Thread(target=read, daemon=True).start()

    def close(self):
        self._socket.close()


def tap_to_overlay(keyboard, witness, runs, known=None):
    """Left Shift released -> the overlay takes the witness's keyboard (stamped by the witness);
    and, where `known` stamps it, -> the program learns of the tap."""
    shown, learnt = [], []
    for _ in range(runs):
        witness.take(quiet=0.05)
        keyboard.type("down:Shift_L")
        before = len(known.times) if known else 0
        sent = time.monotonic()
        keyboard.type("up:Shift_L")
        leave = witness.wait_for(lambda event: event.text == "keyboard leave",
                                 what="the overlay to take the keyboard")
        shown.append(leave.time - sent)
        if known is not None:
            deadline = time.monotonic() + 2
            while len(known.times) == before and time.monotonic() < deadline:
                time.sleep(0.005)
            if len(known.times) > before:
                learnt.append(known.times[before] - sent)
        time.sleep(0.05)
        keyboard.type("Escape")
        witness.wait_for(lambda event: event.text == "keyboard enter", what="the keyboard back")
        time.sleep(0.15)
    return learnt, shown


def sway_activation_path(build, path, runs):
    """One activation path under headless sway: "exec" (`exec zentrivo --activate`), "helper"
    (`exec zentrivo-activate`) or "ipc" (the program's own bindings, set up after the yes)."""
    desktop = Desktop(build, outputs=((1920, 1080, 1),))
    program = watch = None
    try:
        program = Program(desktop, activation="ask" if path == "ipc" else path)
        if path == "ipc":
            answer_the_question = test_module("test_activation", build).answer_the_question
            answer_the_question(desktop, program)
            watch = SwayBindingWatch(desktop.sway)
        time.sleep(2.0)
        return tap_to_overlay(desktop.keyboard, desktop.witness, runs, watch)
    finally:
        if watch is not None:
            watch.close()
        if program is not None:
            program.stop()
        desktop.close()


class DbusTapWatch:
    """dbus-monitor on KWin's bus, stamping each call of the program's method: when the program
    learns of the tap (the bus's own time, in wall-clock seconds, turned into this script's
    monotonic clock)."""

    def __init__(self, kwin):
        import threading
        self.times = []
        self._offset = time.time() - time.monotonic()
        self.process = subprocess.Popen(
            kwin.user.command(["dbus-monitor", "--address", kwin.bus_address(),
                               "type='method_call',member='Tap'"]),
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
            text=True, env=kwin.env)

        def read():
            for line in self.process.stdout:
                if "member=Tap" in line and "time=" in line:
                    stamp = float(line.split("time=")[1].split()[0])
                    self.times.append(stamp - self._offset)
        threading.Thread(target=read, daemon=True).start()
        time.sleep(0.5)

    def close(self):
        self.process.terminate()
        self.process.wait(5)


def kwin_activation_path(build, runs):
    """KWin's modifier-only shortcut calling the program's D-Bus method (set up after the yes)."""
    from headless_kwin import KWIN
    if KWIN is None:
        return None
    test_kwin = test_module("test_kwin", build)
    KwinDesktop, KwinProgram = test_kwin.KwinDesktop, test_kwin.Program
    desktop = KwinDesktop(1920, 1080, 1)
    program = watch = None
    try:
        program = KwinProgram(desktop, activation="ask")
        time.sleep(1.5)
        desktop.keyboard.type("Return")
        deadline = time.monotonic() + 10
        while "granted" not in (open(program.activation_record).read()
                                if os.path.exists(program.activation_record) else ""):
            if time.monotonic() > deadline:
                raise RuntimeError("KWin: the question was not answered")
            time.sleep(0.1)
        desktop.open_witness()
        watch = DbusTapWatch(desktop.kwin)
        time.sleep(1.0)
        return tap_to_overlay(desktop.keyboard, desktop.witness, runs, watch)
    finally:
        if watch is not None:
            watch.close()
        if program is not None:
            program.stop()
        desktop.close()


def activation_paths(build, runs):
    """Each way the tap reaches the program, in one run: {name: (learnt, shown)}."""
    paths = {}
    for path, label in (("exec", "sway: exec zentrivo --activate"),
                        ("helper", "sway: exec zentrivo-activate"),
                        ("ipc", "sway: nop binding, the program on sway's IPC")):
        paths[label] = sway_activation_path(build, path, runs)
        print(f"measured {label}; load {os.getloadavg()}", file=sys.stderr)
    kwin = kwin_activation_path(build, runs)
    if kwin is not None:
        paths["KWin: modifier-only shortcut, the program's D-Bus method"] = kwin
    return paths
