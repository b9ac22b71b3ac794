"""Soak test of the real Linux program: for a number of minutes it is used the way a person
would use it, at random, on two monitors under Xvfb with xcompmgr, and after every step the
script checks that nothing was left behind.

Usage: soak.py <build-dir> [--minutes 2] [--seed N] [--program PATH] [--keep-going]

The steps, chosen at random: a three-key selection with every modifier combination (left or
right modifier keys), sometimes with Backspace at any level or the arrow keys at any level on
the way; a selection given up with Esc; an arrow key followed by Esc at once or a moment later,
while the page may still be busy; free cursor mode from the tray menu with held direction keys,
clicks and scrolls; continuous mode switched on or off in the settings file; a save from the
settings page, with the overlay closed or open; pointer moves; ordinary typing into the focused
recording window.

Checked after every step: the program still runs and the overlay opens when asked (it keeps
answering, within 10 s), at every opening on the monitor under the pointer (the soak keeps
`follow_pointer_monitor` on), and stays there until a key moves it; every selection put the pointer on its resolved point and produced exactly its
clicks; every key the recording window saw pressed was also released, and the server holds no
key down; no pointer button is held unless a drag ("down") is under way, and the recording
window saw the same; the overlay never has the keyboard focus, and typing reaches the window.
PSS (summed over the program and its WebKit processes) is sampled every five seconds. Single
samples swing by tens of MB with WebKit's garbage collection, so growth is taken between the
lowest samples of the first window after the first minute (five in a run of ten or more) and
of the last window (up to five minutes each); it must stay under 10 MB per 1,000 selections in
between, plus 60 MB for the plateaus WebKit holds for minutes at a time. The rate itself is printed, and USS beside it.
Exit status 0 when every check held.
"""

import argparse
import collections
import json
import os
import queue
import random
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
from bench import memory_detail, memory_mb, process_tree  # noqa: E402
from harness import TestWindow, VirtualDisplay, Zentrivo, program_declarations  # noqa: E402
# Where the settings page puts its save button, from the settings window's top left corner.
from test_selection import SAVE_BUTTON  # noqa: E402
from xprobe import XProbe  # noqa: E402

MONITORS = [("left", 0, 0, 1920, 1080), ("right", 1920, 0, 1920, 1080)]
REGION_KEYS = program_declarations()["region_keys"]
TARGET_KEYS = program_declarations()["target_keys"]
KEYSYMS = {";": "semicolon", ",": "comma", ".": "period", "/": "slash", " ": "space"}
# The action each modifier set chooses for the final key, and the modifier sets that choose it.
ACTIONS = {
    "left": [()],
    "right": [("Shift",), ("Shift", "Alt")],
    "double": [("Control",)],
    "move": [("Alt",)],
    "down": [("Control", "Shift"), ("Control", "Shift", "Alt")],
    "up": [("Control", "Alt")],
}
# What the recording window receives for each action, as (press or release, button).
CLICKS = {
    "left": [("press", 1), ("release", 1)],
    "right": [("press", 3), ("release", 3)],
    "double": [("press", 1), ("release", 1)] * 2,
    "move": [],
    "down": [("press", 1)],
}
FREE_CURSOR_ACTIONS = {"space": [("press", 1), ("release", 1)],
                       "r": [("press", 3), ("release", 3)],
                       "e": [("press", 1), ("release", 1)] * 2,
                       "m": [("press", 4), ("release", 4)],
                       "comma": [("press", 5), ("release", 5)],
                       "period": [("press", 6), ("release", 6)],
                       "slash": [("press", 7), ("release", 7)]}
DIRECTIONS = {"l": (1, 0), "j": (-1, 0), "k": (0, 1), "i": (0, -1)}
TYPING = list("abcdefghijklmnopqrstuvwxyz0123456789") + [
    "space", "Return", "BackSpace", "Escape", "Tab", "minus", "comma", "period", "Up", "Down",
    "Left", "Right"]
# How long the program may take to answer a key or a click. This is no latency goal (bench.py
# measures those): on a loaded machine WebKit's processes can lag by seconds, and the soak is
# after what never comes.
ANSWER_SECONDS = 10.0
# Steps that start by ending a drag: with the left button held they would mean something else.
DRAG_ENDS_FIRST = {"step_free_cursor", "step_typing", "step_save", "step_save_while_open"}
MEMORY_SAMPLE_SECONDS = 5.0
PSS_LIMIT_MB_PER_1000 = 10.0
# How far the lowest samples of two windows may differ without any leak: WebKit's processes sit
# on plateaus up to about 55 MB above their floor for minutes at a time (a 30-minute run here:
# PSS samples 176 to 289 MB, USS 127 to 163 MB), and a window of a short run can fall on one.
# A short run therefore catches a gross leak only; a long run gives the rate itself.
MINIMUM_NOISE_MB = 60.0


def private_mb(pids):
    """USS: the memory that only these processes hold, in MB (from smaps_rollup)."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as file:
                total += sum(int(line.split()[1]) for line in file
                             if line.startswith(("Private_Clean:", "Private_Dirty:")))
        except OSError:
            continue
    return total / 1024


class SoakFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise SoakFailure(message)


def resolve_grid_point(rectangle, region, target, precision):
    """The centre of the chosen sub-cell, rounded half away from zero."""
    x0, y0, width, height = rectangle
    cell_width, cell_height = width / 10, max(height, 1) / 30
    column, row, index = REGION_KEYS.index(region), TARGET_KEYS.index(target), \
        TARGET_KEYS.index(precision)
    x = (index % 10) * (cell_width / 10) + column * cell_width + 0.5 * (cell_width / 10)
    y = (index // 10) * (cell_height / 3) + row * cell_height + 0.5 * (cell_height / 3)
    half_away = lambda value: int(value + 0.5) if value >= 0 else -int(-value + 0.5)
    return x0 + half_away(x), y0 + half_away(y)


class Recording:
    """What the recording window saw: keys and buttons it holds pressed, and the buttons'
    events since they were last taken."""

    def __init__(self, window):
        self.window = window
        self.keys_down = {}
        self.buttons_down = set()
        self.button_events = []

    def drain(self, quiet=0.0):
        while True:
            try:
                line = self.window.lines.get(timeout=quiet) if quiet else \
                    self.window.lines.get_nowait()
            except queue.Empty:
                return
            self._note(line)

    def _note(self, line):
        words = line.split()
        if words[:1] == ["key"]:
            if words[1] == "press":
                self.keys_down[words[2]] = time.monotonic()
            else:
                self.keys_down.pop(words[2], None)
        elif words[:1] == ["button"]:
            button, x, y = int(words[2]), int(words[4]), int(words[5])
            if words[1] == "press":
                self.buttons_down.add(button)
            else:
                self.buttons_down.discard(button)
            self.button_events.append((words[1], button, x, y))

    def take_buttons(self, count, timeout=ANSWER_SECONDS, quiet=0.25):
        """Waits until `count` button events arrived (then a quiet time for any extra ones)
        and answers every button event since the last call."""
        deadline = time.monotonic() + timeout
        while len(self.button_events) < count and time.monotonic() < deadline:
            try:
                self._note(self.window.lines.get(timeout=0.05))
            except queue.Empty:
                pass
        self.drain(quiet)
        events, self.button_events = self.button_events, []
        return events

    def saw_key_press(self, name):
        return name in self.keys_down


class Soak:
    def __init__(self, build, program, rng):
        self.rng = rng
        # The last steps and keys, printed with a failure.
        self.trace = collections.deque(maxlen=60)
        self.started = time.monotonic()
        self.display = VirtualDisplay("3840x1080", MONITORS)
        self.window = self.app = self.probe = None
        try:
            self.window = TestWindow(self.display,
                                     os.path.join(build, "tests/e2e/zentrivo-test-window"))
            self.recording = Recording(self.window)
            self.app = Zentrivo(self.display, program)
            self.probe = XProbe(self.display.env["DISPLAY"])
            self.app.start()
            self.overlay = self.app.window("Zentrivo Overlay")
            self.settings = self.app.window("Zentrivo Settings")
            self.probe.watch_mapping(self.overlay)
            self.focus_recording_window()
        except BaseException:
            self.close()
            raise
        self.ready_seconds = None
        self.keep_going = False
        self.failures = []  # (seconds, what, tray menu, seconds until it answered, last steps)
        self.continuous = False
        self.drag_held = False
        self.counts = {}
        self.selections = 0
        self.checkpoints = 0
        # (seconds since start, selections, PSS MB, USS MB, the program's own USS MB)
        self.memory = []
        self.last_sample = -MEMORY_SAMPLE_SECONDS
        self.open_times = []

    def close(self):
        for part in (self.app, self.window):
            if part is not None:
                part.stop()
        if self.probe is not None:
            self.probe.close()
        self.display.stop()

    # ------------------------------------------------------------------------- small parts

    def pause(self, low=0.03, high=0.15):
        time.sleep(self.rng.uniform(low, high))

    def note(self, text):
        self.trace.append(f"{time.monotonic() - self.started:8.3f} {text}")

    def tap(self, *names):
        self.note(f"keys {'+'.join(names)}")
        for name in names:
            self.probe.key(name, True)
            self.pause(0.01, 0.05)
        for name in reversed(names):
            self.probe.key(name, False)
            self.pause(0.01, 0.05)

    def count(self, what):
        self.counts[what] = self.counts.get(what, 0) + 1

    def overlay_state(self):
        state = self.probe.window_state(self.overlay)
        self.note(f"overlay {state}")
        return state

    def wait_overlay(self, shown, timeout=ANSWER_SECONDS, why=""):
        deadline = time.monotonic() + timeout
        while self.probe.window_state(self.overlay)[4] != shown:
            check(time.monotonic() < deadline and self.app.process.poll() is None,
                  f"the overlay did not {'open' if shown else 'close'} within {timeout:g} s"
                  f"{' ' + why if why else ''}")
            time.sleep(0.01)

    def wait_mapping(self, expected, why):
        """Waits until the overlay was hidden and shown as `expected` since the last look."""
        seen = []
        deadline = time.monotonic() + ANSWER_SECONDS
        while seen[-len(expected):] != expected:
            check(time.monotonic() < deadline and self.app.process.poll() is None,
                  f"the overlay was only {seen or 'not'} hidden and shown, not {expected} {why}")
            time.sleep(0.01)
            seen += self.probe.mapping_changes()

    def wait_pointer(self, point, timeout=ANSWER_SECONDS, why=""):
        deadline = time.monotonic() + timeout
        while self.probe.pointer() != point:
            check(time.monotonic() < deadline,
                  f"the pointer is at {self.probe.pointer()}, not {point} {why}")
            time.sleep(0.01)

    def focus_recording_window(self):
        self.display.xdotool("windowraise", str(self.window.id))
        self.display.xdotool("windowfocus", "--sync", str(self.window.id))

    def open_overlay(self):
        if self.overlay_state()[4]:
            return
        sent = time.monotonic()
        self.tap("Shift_L")
        # A tap only counts while Left Shift is held under 280 ms as the program sees it; on a
        # loaded machine its input thread may see the press late. A person taps again; the
        # soak counts the taps that opened nothing and fails when the second one does too.
        if not self.poll(lambda: self.probe.window_state(self.overlay)[4], 3.0):
            self.count("Left Shift tap that opened nothing")
            self.tap("Shift_L")
            self.wait_overlay(True, why="after two Left Shift taps: the program stopped answering")
        self.note(f"opened {self.overlay_state()}")
        self.open_times.append(time.monotonic() - sent)
        self.check_opening_monitor("a Left Shift tap")

    def check_opening_monitor(self, what):
        """The opening covers the monitor under the pointer, and no key left from an earlier
        opening moves it off there a moment later."""
        pointer = self.probe.pointer()
        expected = 0 if pointer[0] < 1920 else 1920
        for _ in range(2):
            left = self.overlay_state()[0]
            check(left == expected, f"{what} with the pointer at {pointer} opened the overlay at "
                  f"x {left}, not on that monitor (x {expected})")
            time.sleep(0.15)
        self.count("opening on the pointer's monitor")

    def expect_clicks(self, expected, point, what):
        events = self.recording.take_buttons(len(expected))
        wanted = [(kind, button, *point) for kind, button in expected]
        check(events == wanted, f"{what}: the window received {events}, expected {wanted}")

    def release_expected_from_cancel(self, point):
        if self.drag_held:
            self.expect_clicks([("release", 1)], point, "Esc during a drag")
            self.drag_held = False

    def wait_until_answering(self, timeout=60.0):
        """Seconds until a whole selection works, tried again and again from the start: on a
        loaded machine the pages may still be loading when the windows are up. Answers the
        time it took, or fails once `timeout` has passed."""
        started = time.monotonic()
        while time.monotonic() - started < timeout:
            self.probe.move(960, 540)
            self.tap("Shift_L")
            if self.poll(lambda: self.probe.window_state(self.overlay)[4], 5.0):
                x, y, width, height, _ = self.probe.window_state(self.overlay)
                self.tap("g")
                self.tap("a")
                self.tap("Alt_L", "z")
                point = resolve_grid_point((x, y, width, height), "G", "A", "Z")
                if self.poll(lambda: self.probe.pointer() == point, 5.0):
                    self.wait_overlay(False, why="after the first selection")
                    self.recording.drain(quiet=0.3)
                    return time.monotonic() - started
                self.tap("Escape")
                self.wait_overlay(False, why="after Esc")
            time.sleep(1.0)
        raise SoakFailure(f"no selection worked within {timeout:g} s of the start")

    @staticmethod
    def poll(condition, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return True
            time.sleep(0.02)
        return False

    # ------------------------------------------------------------------------------ steps

    def step_selection(self):
        self.open_overlay()
        while True:
            self.one_selection()
            if not self.continuous:
                self.wait_overlay(False, why="after the action")
                return
            # The overlay hides for the action and shows again; keys typed before it did
            # would be reset by the showing.
            self.wait_mapping(["unmap", "map"], why="again in continuous mode")
            self.wait_overlay(True, why="again in continuous mode")
            self.check_opening_monitor("continuous mode's reopening")
            if self.rng.random() < 0.5:
                point = self.probe.pointer()
                self.tap("Escape")
                self.wait_overlay(False, why="after Esc")
                self.release_expected_from_cancel(point)
                return

    def one_selection(self):
        if self.rng.random() < 0.25:
            self.switch_monitor()
        region = self.rng.choice(REGION_KEYS)
        target = self.rng.choice(TARGET_KEYS)
        self.tap(KEYSYMS.get(region, region.lower()))
        self.pause()
        if self.rng.random() < 0.15:
            self.tap("BackSpace")
            self.count("backspace")
            self.pause()
            region = self.rng.choice(REGION_KEYS)
            self.tap(KEYSYMS.get(region, region.lower()))
            self.pause()
        if self.rng.random() < 0.15:
            # The arrows keep the keys typed so far; the selection ends on the new monitor.
            self.switch_monitor()
        self.tap(KEYSYMS.get(target, target.lower()))
        self.pause()
        if self.rng.random() < 0.1:
            # Backspace on level 3 goes back to level 1: region and target again.
            self.tap("BackSpace")
            self.count("backspace on level 3")
            self.pause()
            region = self.rng.choice(REGION_KEYS)
            target = self.rng.choice(TARGET_KEYS)
            self.tap(KEYSYMS.get(region, region.lower()))
            self.pause()
            self.tap(KEYSYMS.get(target, target.lower()))
            self.pause()
        if self.rng.random() < 0.1:
            self.switch_monitor()
        precision = self.rng.choice(TARGET_KEYS)
        actions = ["move", "up"] if self.drag_held else list(ACTIONS)
        action = self.rng.choice(actions)
        modifiers = [name + self.rng.choice(["_L", "_R"])
                     for name in self.rng.choice(ACTIONS[action])]
        x, y, width, height, _ = self.overlay_state()
        point = resolve_grid_point((x, y, width, height), region, target, precision)
        self.probe.mapping_changes()
        self.tap(*modifiers, KEYSYMS.get(precision, precision.lower()))
        self.wait_pointer(point, why=f"after {region}{target}{precision} with {modifiers}")
        clicks = CLICKS.get(action, [("release", 1)] if self.drag_held else [])
        self.expect_clicks(clicks, point, f"{action} at {point}")
        if action == "down":
            self.drag_held = True
        elif action == "up":
            self.drag_held = False
        self.selections += 1
        self.count(f"selection {action}")

    def switch_monitor(self):
        for _ in range(self.rng.randint(1, 2)):
            left = self.overlay_state()[0]
            key = self.rng.choice(["Left", "Right"])
            expected = max(0, left - 1920) if key == "Left" else min(1920, left + 1920)
            self.tap(key)
            self.count("arrow key")
            deadline = time.monotonic() + ANSWER_SECONDS
            while self.probe.window_state(self.overlay)[0] != expected:
                check(time.monotonic() < deadline,
                      f"{key} left the overlay at x {self.overlay_state()[0]}, not {expected}")
                time.sleep(0.01)
            self.pause()

    def step_cancel(self):
        self.open_overlay()
        # An arrow key closely followed by Esc has a step of its own (step_arrow_then_escape).
        for _ in range(self.rng.randint(0, 2)):
            self.tap(self.rng.choice(["a", "semicolon", "q", "BackSpace"]))
            self.pause()
        point = self.probe.pointer()
        self.tap("Escape")
        self.wait_overlay(False, why="after Esc")
        self.release_expected_from_cancel(point)
        self.count("cancel with Esc")

    def step_arrow_then_escape(self):
        """An arrow and Esc close together, at any level: the overlay may close before the page
        has handled the arrow. The next opening must still follow the pointer."""
        self.probe.move(self.rng.randrange(3840), self.rng.randrange(1080))
        self.open_overlay()
        for _ in range(self.rng.randint(0, 2)):
            self.tap(self.rng.choice(["a", "semicolon", "q", "BackSpace"]))
            self.pause(0.0, 0.1)
        point = self.probe.pointer()
        self.tap(self.rng.choice(["Left", "Right"]))
        time.sleep(self.rng.choice([0.0, 0.01, self.rng.uniform(0.01, 0.3)]))
        self.tap("Escape")
        self.wait_overlay(False, why="after an arrow and Esc")
        self.release_expected_from_cancel(point)
        # Reopened at once with the pointer somewhere else, the way a person corrects course.
        if self.rng.random() < 0.5:
            self.probe.move(self.rng.randrange(3840), self.rng.randrange(1080))
            self.open_overlay()
            self.tap("Escape")
            self.wait_overlay(False, why="after Esc")
        self.count("arrow then Esc")

    def step_save_while_open(self):
        """A save from the settings page while the overlay is open over it (it lets the click
        through): the overlay stays, and Esc still closes it."""
        self.probe.move(self.rng.randrange(3840), self.rng.randrange(1080))
        self.open_overlay()
        self.step_save()
        check(self.overlay_state()[4], "a save from the settings page closed the overlay")
        self.tap("Escape")
        self.wait_overlay(False, why="after Esc, following a save")
        self.count("save with the overlay open")

    def step_free_cursor(self):
        self.app.click_tray_item("Enter free cursor mode")
        self.wait_overlay(True, why="for free cursor mode from the tray")
        self.check_opening_monitor("free cursor mode from the tray")
        time.sleep(0.2)
        for _ in range(self.rng.randint(1, 4)):
            if self.rng.random() < 0.6:
                self.free_cursor_move()
            else:
                self.free_cursor_action()
        self.tap("Escape")
        self.wait_overlay(False, why="after Esc in free cursor mode")
        self.count("free cursor session")

    def free_cursor_move(self):
        key, (dx, dy) = self.rng.choice(list(DIRECTIONS.items()))
        speed = self.rng.choice([None, "f", "d", "s", "a"])
        before = self.settled_pointer()
        at_edge = not (0 < before[0] < 3839 and 0 < before[1] < 1079)
        self.note(f"hold {speed or ''}{key} from {before}")
        if speed:
            self.probe.key(speed, True)
        self.probe.key(key, True)
        # The page moves the pointer on its animation frames; under load the first one may
        # come late, so the key is held until the motion shows, then a little longer.
        deadline = time.monotonic() + ANSWER_SECONDS
        while self.probe.pointer() == before and time.monotonic() < deadline and not at_edge:
            time.sleep(0.01)
        time.sleep(self.rng.uniform(0.1, 0.5))
        self.probe.key(key, False)
        if speed:
            self.probe.key(speed, False)
        time.sleep(0.3)  # the motion eases out after the release
        after = self.probe.pointer()
        moved = (after[0] - before[0]) * dx + (after[1] - before[1]) * dy
        check(moved > 0 or at_edge, f"holding {key} moved the pointer from {before} to {after}")
        self.count("free cursor move")

    def settled_pointer(self, still=0.3):
        """The pointer once the free cursor motion has eased out: unmoved for `still` s."""
        point, since = self.probe.pointer(), time.monotonic()
        deadline = since + ANSWER_SECONDS
        while time.monotonic() - since < still:
            check(time.monotonic() < deadline, "the pointer kept moving with no key held")
            time.sleep(0.02)
            now = self.probe.pointer()
            if now != point:
                point, since = now, time.monotonic()
        return point

    def free_cursor_action(self):
        key = self.rng.choice(list(FREE_CURSOR_ACTIONS))
        point = self.settled_pointer()
        self.probe.mapping_changes()
        self.tap(key)
        self.expect_clicks(FREE_CURSOR_ACTIONS[key], point, f"{key} in free cursor mode")
        # A click or a scroll hides free cursor mode and shows it again.
        self.wait_mapping(["unmap", "map"], why=f"after {key} in free cursor mode")
        time.sleep(0.1)
        self.count("free cursor click or scroll")

    def step_typing(self):
        typed = []
        for _ in range(self.rng.randint(3, 12)):
            name = self.rng.choice(TYPING)
            if len(name) == 1 and name.isalpha() and self.rng.random() < 0.2:
                shift = self.rng.choice(["Shift_L", "Shift_R"])
                self.tap(shift, name)
                typed += [shift, name]
            else:
                self.tap(name)
                typed.append(name)
            self.pause(0.02, 0.12)
        lines = self.recording.window.take(quiet=0.25)
        for line in lines:
            self.recording._note(line)
        presses = [line.split()[2] for line in lines if line.startswith("key press")]
        check(presses == typed, f"typed {typed}, the window saw presses of {presses}")
        check(not self.overlay_state()[4], f"typing {typed} opened the overlay")
        self.count("typing")

    def step_pointer_move(self):
        self.probe.move(self.rng.randrange(3840), self.rng.randrange(1080))
        self.count("pointer move")

    def step_continuous_mode(self):
        path = self.app.config_file
        try:
            with open(path) as file:
                config = json.load(file)
        except (OSError, ValueError):
            config = {}
        config["continuous_mode"] = not self.continuous
        os.makedirs(os.path.dirname(path), exist_ok=True)
        # Replaced whole, so that the program never reads half a file.
        with open(path + ".soak", "w") as file:
            json.dump(config, file)
        os.replace(path + ".soak", path)
        self.continuous = not self.continuous
        self.count("continuous mode " + ("on" if self.continuous else "off"))

    def step_save(self):
        path = self.app.config_file
        before = os.stat(path).st_ino if os.path.exists(path) else None
        left, top = self.probe.window_state(self.settings)[:2]
        self.display.xdotool("windowraise", str(self.settings))
        self.display.xdotool("windowfocus", "--sync", str(self.settings))
        self.probe.move(left + SAVE_BUTTON[0], top + SAVE_BUTTON[1])
        self.display.xdotool("click", "1")
        deadline = time.monotonic() + ANSWER_SECONDS
        while not os.path.exists(path) or os.stat(path).st_ino == before:
            check(time.monotonic() < deadline, "Save in the settings page wrote no file")
            time.sleep(0.05)
        with open(path) as file:
            self.continuous = json.load(file)["continuous_mode"]
        self.focus_recording_window()
        self.count("save from the settings page")

    # ------------------------------------------------------------------------------ checks

    def checkpoint(self):
        check(self.app.process.poll() is None,
              f"the program ended with status {self.app.process.returncode}")
        time.sleep(0.05)
        self.recording.drain(quiet=0.1)
        stuck = sorted(self.recording.keys_down)
        check(not stuck, f"the window saw presses without releases: {stuck}")
        check(not self.probe.keys_down(), f"keys held on the server: {self.probe.keys_down()}")
        expected_buttons = [1] if self.drag_held else []
        check(sorted(self.recording.buttons_down) == expected_buttons,
              f"the window holds buttons {sorted(self.recording.buttons_down)}, "
              f"expected {expected_buttons}")
        check(self.probe.buttons_down() == expected_buttons,
              f"the server holds buttons {self.probe.buttons_down()}, expected {expected_buttons}")
        self.recording.button_events.clear()
        focus = self.probe.focus()
        check(focus != self.overlay, "the overlay has the keyboard focus")
        check(focus == self.window.id, f"the focus is on window {focus}, not the recording window")
        check(not self.overlay_state()[4], "the overlay stayed open")
        self.checkpoints += 1

    def recover(self, failure):
        """Notes a failure with what the program does next, and brings the session back to a
        known state: the program must end the overlay, answer its tray menu and do a whole
        selection again within a minute, or the soak ends."""
        at = time.monotonic() - self.started
        check(self.app.process.poll() is None,
              f"the program ended with status {self.app.process.returncode}")
        try:
            self.app.tray_items()
            tray = "answers"
        except Exception as error:  # noqa: BLE001 - any way of not answering is the finding
            tray = f"does not answer ({error})"
        for name in self.probe.keys_down():
            self.probe.key(name, False)
        if self.probe.window_state(self.overlay)[4]:
            self.tap("Escape")
            self.wait_overlay(False, why="after Esc, following a failure")
        self.focus_recording_window()
        self.recording.drain(quiet=0.3)
        self.recording.keys_down.clear()
        self.recording.button_events.clear()
        self.probe.mapping_changes()
        again = self.wait_until_answering()
        self.drag_held = False
        self.recording.buttons_down = set(self.probe.buttons_down())
        self.failures.append((at, str(failure), tray, again, list(self.trace)[-30:]))
        print(f"  failure at {at:.0f} s: {failure}; tray menu {tray}; a whole selection worked "
              f"again {again:.1f} s later", flush=True)

    def sample_memory(self, force=False):
        elapsed = time.monotonic() - self.started
        if force or elapsed - self.last_sample >= MEMORY_SAMPLE_SECONDS:
            self.last_sample = elapsed
            pids = process_tree(self.app.process.pid)
            # The program's own process apart: growth there is ours, not WebKit's. USS moves
            # with other processes (a library page is private only while no one else maps it),
            # the private dirty memory does not: it is what these processes wrote themselves.
            _, dirty, sharers, _ = memory_detail(pids, with_group_pss=False)
            self.memory.append((elapsed, self.selections, memory_mb(pids)[1],
                                private_mb(pids), private_mb([self.app.process.pid]), dirty,
                                memory_detail([self.app.process.pid], with_group_pss=False)[1],
                                sharers))

    # ------------------------------------------------------------------------------- run

    STEPS = [("step_selection", 10), ("step_cancel", 1), ("step_free_cursor", 1),
             ("step_typing", 2), ("step_pointer_move", 1.5), ("step_continuous_mode", 0.4),
             ("step_save", 0.3), ("step_arrow_then_escape", 1.5), ("step_save_while_open", 0.3)]

    def run(self, seconds, progress):
        names = [name for name, _ in self.STEPS]
        weights = [weight for _, weight in self.STEPS]
        self.ready_seconds = self.wait_until_answering()
        self.started = time.monotonic()
        self.checkpoint()
        while time.monotonic() - self.started < seconds:
            step = self.rng.choices(names, weights)[0]
            self.note(f"{step} (continuous {self.continuous}, drag {self.drag_held}, "
                      f"pointer {self.probe.pointer()})")
            try:
                if self.drag_held and step in DRAG_ENDS_FIRST:
                    self.step_cancel()
                    self.checkpoint()
                getattr(self, step)()
                self.checkpoint()
            except SoakFailure as failure:
                if not self.keep_going:
                    raise
                self.recover(failure)
            self.sample_memory()
            progress(self)
        if self.drag_held:
            self.step_cancel()
            self.checkpoint()
        self.sample_memory(force=True)


def lowest(samples, index):
    return min(samples, key=lambda sample: sample[index])


def memory_verdict(memory):
    """(text, passed) for the growth of memory once the program has settled: after the first
    five minutes in a run of ten or more, else after the first minute. Single samples swing by
    tens of MB as WebKit collects garbage (and PSS as other processes map the same libraries),
    so growth is measured between the lowest samples of two windows: the first one after the
    settling time and the last one of the run. It passes when that growth stays under the limit
    for the selections in between, plus a small allowance for the minima's own noise."""
    settle = 300 if memory and memory[-1][0] >= 600 else 60
    later = [sample for sample in memory if sample[0] >= settle]
    if not later or later[-1][0] - later[0][0] < 2 * MEMORY_SAMPLE_SECONDS * 3:
        return f"too short to judge the growth after the first {settle // 60} minutes", True
    window = min(300.0, (later[-1][0] - later[0][0]) / 2)
    first = [sample for sample in later if sample[0] < later[0][0] + window]
    last = [sample for sample in later if sample[0] > later[-1][0] - window]
    lines = [f"growth after the first {settle // 60} minute(s):"]
    passed = True
    for index, name in ((2, "PSS"), (3, "USS"), (4, "USS of the program's own process"),
                        (5, "private dirty"), (6, "private dirty of the program's own process")):
        start, end = lowest(first, index), lowest(last, index)
        selections = end[1] - start[1]
        growth = end[index] - start[index]
        per_1000 = growth / selections * 1000 if selections > 0 else 0.0
        lines.append(
            f"{name}: lowest {start[index]:.1f} MB at {start[0]:.0f} s, lowest {end[index]:.1f} MB"
            f" at {end[0]:.0f} s (samples {min(s[index] for s in later):.1f} .. "
            f"{max(s[index] for s in later):.1f} MB); {growth:+.1f} MB over {selections} "
            f"selections = {per_1000:+.2f} MB per 1,000 selections")
        if name == "PSS":
            allowed = PSS_LIMIT_MB_PER_1000 * selections / 1000 + MINIMUM_NOISE_MB
            passed = growth < allowed
            lines.append(f"PSS limit: {PSS_LIMIT_MB_PER_1000:g} MB per 1,000 selections "
                         f"+ {MINIMUM_NOISE_MB:g} MB = {allowed:.1f} MB for this run; the rate "
                         f"alone is {'within' if per_1000 < PSS_LIMIT_MB_PER_1000 else 'over'}"
                         f" {PSS_LIMIT_MB_PER_1000:g} MB per 1,000")
    return "\n".join(lines), passed


def main():
    # The tray menu (used to enter free cursor mode) lives on a session bus of its own.
    if "SOAK_SESSION_BUS" not in os.environ:
        os.environ["SOAK_SESSION_BUS"] = "1"
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable,
                                       os.path.abspath(__file__)] + sys.argv[1:])
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--minutes", type=float, default=2.0)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--program", help="the program to run (default: the build's own)")
    parser.add_argument("--keep-going", action="store_true",
                        help="note a failed check, bring the session back and go on (the run "
                        "still fails at the end)")
    options = parser.parse_args()
    seed = options.seed if options.seed is not None else random.randrange(1 << 31)
    build = os.path.abspath(options.build)
    program = options.program or os.path.join(build, "src/platform/linux/zentrivo")
    print(f"soak: {options.minutes:g} minutes, seed {seed}, {program}", flush=True)
    next_report = [60.0]

    def progress(soak):
        elapsed = time.monotonic() - soak.started
        if elapsed >= next_report[0]:
            next_report[0] += 60.0
            last = soak.memory[-1] if soak.memory else (0, 0, 0.0, 0.0, 0.0, 0.0, 0.0, 0)
            print(f"  {elapsed / 60:.0f} min: {soak.selections} selections, "
                  f"{soak.checkpoints} checkpoints, PSS {last[2]:.1f} MB, own USS {last[4]:.1f} "
                  f"MB, own private dirty {last[6]:.1f} MB, {last[7]} other processes mapping "
                  "WebKit", flush=True)

    soak = None
    try:
        soak = Soak(build, program, random.Random(seed))
        soak.keep_going = options.keep_going
        soak.run(options.minutes * 60, progress)
    except SoakFailure as failure:
        print(f"FAIL soak (seed {seed}): {failure}", flush=True)
        if soak is not None:
            print("last steps:\n  " + "\n  ".join(soak.trace), flush=True)
            print(soak.app.log_tail(), flush=True)
        return 1
    finally:
        if soak is not None:
            soak.close()
    elapsed = time.monotonic() - soak.started
    print(f"first whole selection worked {soak.ready_seconds:.1f} s after the windows were up "
          "and 3 s more")
    print(f"{elapsed / 60:.1f} minutes, {soak.selections} selections, "
          f"{soak.checkpoints} checkpoints passed")
    for what, number in sorted(soak.counts.items()):
        print(f"  {what}: {number}")
    if soak.open_times:
        ordered = sorted(soak.open_times)
        print(f"Left Shift tap to overlay shown: median {statistics.median(ordered) * 1000:.0f} ms,"
              f" p95 {ordered[int(0.95 * (len(ordered) - 1))] * 1000:.0f} ms "
              f"({len(ordered)} openings)")
    text, passed = memory_verdict(soak.memory)
    print(text)
    print("memory samples (s/selections/PSS MB/USS MB/own USS MB/private dirty MB/own private "
          "dirty MB/other processes mapping WebKit): " +
          " ".join(f"{s:.0f}/{n}/{pss:.1f}/{uss:.1f}/{own:.1f}/{dirty:.1f}/{own_dirty:.1f}/{others}"
                   for s, n, pss, uss, own, dirty, own_dirty, others in soak.memory))
    for at, what, tray, again, steps in soak.failures:
        print(f"failure at {at:.0f} s: {what}\n  tray menu {tray}; a whole selection worked "
              f"again {again:.1f} s later; last steps:\n    " + "\n    ".join(steps))
    if soak.failures:
        print(f"FAIL soak: {len(soak.failures)} failed checks", flush=True)
        return 1
    print("PASS soak" if passed else "FAIL soak: PSS grows too fast", flush=True)
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
