"""The test's own Wayland clients in a headless sway session: the witness window that records
what it receives (zentrivo-wl-witness) and the virtual keyboard that types like hardware
(zentrivo-wl-keyboard). Both run as the session's test user."""

import os
import queue
import re
import subprocess
import threading
import time

from headless_sway import wait_until

EVDEV_CODES_HEADER = "/usr/include/linux/input-event-codes.h"


def evdev_code(name):
    """The code of an evdev key name (KEY_LEFTSHIFT, BTN_LEFT), from the kernel's header."""
    with open(EVDEV_CODES_HEADER) as header:
        for line in header:
            match = re.match(r"#define\s+(\w+)\s+(0x[0-9a-fA-F]+|\d+)\b", line)
            if match and match.group(1) == name:
                return int(match.group(2), 0)
    raise ValueError(f"no evdev key {name} in {EVDEV_CODES_HEADER}")


class Event:
    """One line of the witness: its monotonic time, its kind (the words before the numbers)
    and its values."""

    def __init__(self, line):
        stamp, _, rest = line.partition(" ")
        self.time = float(stamp)
        self.text = rest
        self.words = rest.split()

    def __repr__(self):
        return self.text


class Witness:
    """An application window filling one output, that logs every pointer and key event."""

    def __init__(self, sway, build, output=None, app_id="zentrivo-witness", colour="406080",
                 fullscreen=False):
        """`fullscreen` asks for it from the start, where the test cannot place the window
        (KWin); otherwise `output` names the output sway puts it on."""
        self.sway = sway
        self.app_id = app_id
        program = os.path.join(build, "tests/wayland/zentrivo-wl-witness")
        arguments = [program, "--app-id", app_id, "--color", colour]
        self.process = subprocess.Popen(
            sway.user.command(arguments + (["--fullscreen"] if fullscreen else [])), env=sway.env,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        self.history = []
        threading.Thread(target=self._read, daemon=True).start()
        self.wait_for(lambda event: event.text == "ready", what="the witness to start")
        self.wait_for(lambda event: event.words[0] == "configure", what="its first configure")
        if output is not None:
            self.place(output)

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(Event(line.strip()))
        self.lines.put(None)

    def place(self, output_name):
        """Covers the output (fullscreen), focused, and waits until it has that size."""
        output = self.sway.output(output_name)
        self.sway.fullscreen_on(self.app_id, output_name)
        self.wait_for(lambda event: event.words[:3] == ["configure", str(output.width),
                                                        str(output.height)],
                      what=f"the witness to cover {output_name}")
        self.output = output
        self.take()

    def wait_for(self, matches, timeout=5.0, what="an event"):
        """The first new event that `matches`, keeping every event before it in `history`."""
        deadline = time.monotonic() + timeout
        while True:
            remaining = deadline - time.monotonic()
            try:
                event = self.lines.get(timeout=max(remaining, 0))
            except queue.Empty:
                raise AssertionError(f"timed out after {timeout:g} s waiting for {what}; "
                                     f"the witness got {self.history[-8:]}") from None
            if event is None:
                raise AssertionError(f"the witness ended while waiting for {what}: "
                                     f"{self.process.stderr.read().strip()}")
            self.history.append(event)
            if matches(event):
                return event

    def take(self, quiet=0.3):
        """Every event received until nothing new came for `quiet` seconds."""
        events = []
        while True:
            try:
                event = self.lines.get(timeout=quiet)
            except queue.Empty:
                return events
            if event is None:
                return events
            self.history.append(event)
            events.append(event)

    @staticmethod
    def keys(events):
        """(state, key name) of the key events among `events`, in order."""
        return [(event.words[1], event.words[3]) for event in events if event.words[0] == "key"]

    @staticmethod
    def buttons(events):
        """(state, evdev code, x, y) of the button events, with layout-free surface coords."""
        return [(event.words[2], int(event.words[3]), float(event.words[5]),
                 float(event.words[6])) for event in events
                if event.words[:2] == ["pointer", "button"]]

    def to_layout(self, x, y):
        """The layout's logical point of a point on the witness (it covers `self.output`)."""
        return self.output.x + x, self.output.y + y

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class VirtualKeyboard:
    """A keyboard with the real "us" keymap, typing at a person's pace (keys `delay_ms` apart,
    each held `hold_ms`). One client for the whole test, as one keyboard stays plugged in."""

    def __init__(self, sway, build, delay_ms=100, hold_ms=30):
        program = os.path.join(build, "tests/wayland/zentrivo-wl-keyboard")
        self.delay_ms, self.hold_ms = delay_ms, hold_ms
        self.process = subprocess.Popen(
            sway.user.command([program, "--delay", str(delay_ms), "--hold", str(hold_ms)]),
            env=sway.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            text=True)
        self._expect("ready", timeout=10)

    def _expect(self, answer, timeout):
        replies = queue.Queue()
        threading.Thread(target=lambda: replies.put(self.process.stdout.readline()),
                         daemon=True).start()
        try:
            line = replies.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError(f"the virtual keyboard did not answer within {timeout:g} s")
        if line.strip() != answer:
            error = line.strip() or self.process.stderr.read().strip()
            raise AssertionError(f"the virtual keyboard failed: {error}")

    @staticmethod
    def _name(step):
        """Steps may name keys by evdev name (KEY_A); the client takes keysym names or codes."""
        def one(name):
            return str(evdev_code(name)) if name.startswith("KEY_") else name
        prefix, _, keys = step.rpartition(":") if ":" in step else ("", "", step)
        if prefix == "sleep":
            return step
        joined = "+".join(one(name) for name in keys.split("+"))
        return f"{prefix}:{joined}" if prefix else joined

    def type(self, *steps):
        """Types the steps (see virtual_keyboard.cpp: Shift_L, a, Shift_L+a, down:KEY_LEFTSHIFT,
        sleep:700, 42) and returns once the compositor has received them all."""
        words = [self._name(step) for step in steps]
        self.process.stdin.write(" ".join(words) + "\n")
        self.process.stdin.flush()
        pauses = sum(int(word[6:]) for word in words if word.startswith("sleep:"))
        presses = sum(word.count("+") + 1 for word in words)
        expected = (len(words) * self.delay_ms + presses * 2 * self.hold_ms + pauses) / 1000
        self._expect("done", timeout=expected + 5)

    def stop(self):
        """Unplugs the keyboard; it releases whatever it still held."""
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def wait_for_file(path, timeout=5.0):
    wait_until(lambda: os.path.exists(path), timeout=timeout, what=f"{path} to appear")
