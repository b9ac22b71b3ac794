"""Level changes at typing pace, round after round, each checked on screen: the reproduction of a
level change that never reaches the screen.

Usage: level_rounds.py <build-dir> [--rounds 200] [--pace-ms 100] [--screenshots DIR]
                       [--program PATH]

One round: Left Shift opens the overlay; G and A follow 100 ms apart (level 3), then Backspace
(level 1), then Esc. After A and after Backspace the script waits until a strip of the screen
has stayed still for 0.3 s and compares it with the picture of that level, taken once at the
start with the program at rest. A level whose picture is not on screen within 8 s is a miss.
For each miss the script learns where the key went: it types Z, which ends a selection only on
level 3. The pointer then moving to the G A Z point means the page had the keys (what was lost
is the drawing); the pointer staying means a key never reached the page.

Prints every miss with its diagnosis, the counts, and the load average at start and end.
Exit status 0 when no level was missed.
"""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
from harness import TestWindow, VirtualDisplay, Zentrivo  # noqa: E402
from xprobe import XProbe  # noqa: E402

# A strip across the labels of the grid's third row: level 1 draws labels there, level 3 only
# its background.
STRIP = (0, 84, 1920, 12)
GAZ_POINT = (778, 390)
MISS_SECONDS = 8.0
QUIET_SECONDS = 0.3


def settled(probe, timeout, changed_from=None):
    """The strip once it has stayed unchanged for QUIET_SECONDS, after it first differed from
    `changed_from` if given (None after `timeout`)."""
    deadline = time.monotonic() + timeout
    while changed_from is not None and probe.region(*STRIP) == changed_from:
        if time.monotonic() > deadline:
            return None
        time.sleep(0.01)
    picture, since = probe.region(*STRIP), time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.01)
        now = probe.region(*STRIP)
        if now != picture:
            picture, since = now, time.monotonic()
        elif time.monotonic() - since >= QUIET_SECONDS:
            return picture
    return None


def wait_for(probe, picture, timeout=MISS_SECONDS):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if probe.region(*STRIP) == picture:
            return True
        time.sleep(0.01)
    return False


def wait_state(probe, window, shown, timeout=10.0):
    deadline = time.monotonic() + timeout
    while probe.window_state(window)[4] != shown:
        if time.monotonic() > deadline:
            raise RuntimeError(f"the overlay did not {'open' if shown else 'close'}")
        time.sleep(0.005)


class Rounds:
    def __init__(self, build, program, screenshots):
        self.display = VirtualDisplay("1920x1080")
        self.window = TestWindow(self.display,
                                 os.path.join(build, "tests/e2e/zentrivo-test-window"))
        self.app = Zentrivo(self.display, program)
        self.app.start()
        self.window.focus_and_raise()
        self.probe = XProbe(self.display.env["DISPLAY"])
        self.overlay = self.app.window("Zentrivo Overlay")
        self.screenshots = screenshots
        self.pictures = {}

    def close(self):
        self.probe.close()
        self.app.stop()
        self.window.stop()
        self.display.stop()

    def open(self):
        self.probe.move(960, 540)
        self.probe.tap("Shift_L")
        try:
            wait_state(self.probe, self.overlay, True, timeout=3.0)
        except RuntimeError:
            # A loaded machine may see the tap's press late (a tap is under 280 ms); a person
            # taps again, and so does the script, once.
            self.probe.tap("Shift_L")
            wait_state(self.probe, self.overlay, True)

    def close_overlay(self):
        self.probe.tap("Escape")
        wait_state(self.probe, self.overlay, False)
        self.window.take(quiet=0.05)

    def learn_pictures(self):
        """Each level's picture with the program at rest: a second between keys."""
        desktop = self.probe.region(*STRIP)
        self.open()
        self.pictures["level 1"] = settled(self.probe, 10.0, desktop)
        self.probe.tap("g")
        time.sleep(1.0)
        self.probe.tap("a")
        self.pictures["level 3"] = settled(self.probe, 10.0, self.pictures["level 1"])
        self.probe.tap("BackSpace")
        again = settled(self.probe, 10.0, self.pictures["level 3"])
        self.close_overlay()
        if None in self.pictures.values() or again != self.pictures["level 1"]:
            self.display.screenshot("/tmp/lr-again.png")
            raise RuntimeError("the level pictures did not settle at rest")
        if self.pictures["level 1"] == self.pictures["level 3"]:
            raise RuntimeError("levels 1 and 3 look alike in the watched strip")

    def diagnose(self, round_number, level):
        """Where a missed level's key went: Z ends a selection on level 3 only."""
        if self.screenshots:
            os.makedirs(self.screenshots, exist_ok=True)
            self.display.screenshot(os.path.join(
                self.screenshots, f"round-{round_number:03d}-{level.replace(' ', '-')}.png"))
        if level != "level 3":
            return "the page's state is not probed after Backspace"
        self.probe.tap("z")
        deadline = time.monotonic() + 3.0
        while time.monotonic() < deadline:
            if self.probe.pointer() == GAZ_POINT:
                return ("the page had both keys (Z ended the selection): its level 3 picture "
                        "did not reach the screen")
            time.sleep(0.01)
        return "Z ended no selection: a key never reached the page"

    def round(self, number, pace):
        """Answers the misses of one round as (level, diagnosis)."""
        misses = []
        self.open()
        time.sleep(pace)
        self.probe.tap("g")
        time.sleep(pace)
        self.probe.tap("a")
        if not wait_for(self.probe, self.pictures["level 3"]):
            misses.append(("level 3", self.diagnose(number, "level 3")))
            if not self.probe.window_state(self.overlay)[4]:
                self.window.take(quiet=0.2)
                return misses
        else:
            time.sleep(pace)
            self.probe.tap("BackSpace")
            if not wait_for(self.probe, self.pictures["level 1"]):
                misses.append(("level 1", self.diagnose(number, "level 1")))
        self.close_overlay()
        return misses


def main():
    if "LEVEL_ROUNDS_SESSION_BUS" not in os.environ:
        os.environ["LEVEL_ROUNDS_SESSION_BUS"] = "1"
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable,
                                       os.path.abspath(__file__)] + sys.argv[1:])
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=200)
    parser.add_argument("--pace-ms", type=float, default=100.0)
    parser.add_argument("--screenshots", help="a folder for a screenshot of every miss")
    parser.add_argument("--program", help="the program to run (default: the build's own)")
    options = parser.parse_args()
    print(f"load average at start: {os.getloadavg()}", flush=True)
    build = os.path.abspath(options.build)
    program = options.program or os.path.join(build, "src/platform/linux/zentrivo")
    rounds = Rounds(build, program, options.screenshots)
    misses = []
    started = time.monotonic()
    try:
        rounds.learn_pictures()
        for number in range(options.rounds):
            for level, diagnosis in rounds.round(number, options.pace_ms / 1000):
                misses.append((number, level, diagnosis))
                print(f"round {number}: {level} not on screen within {MISS_SECONDS:g} s; "
                      f"{diagnosis}", flush=True)
            if (number + 1) % 20 == 0:
                print(f"  {number + 1} rounds, {len(misses)} misses, "
                      f"{time.monotonic() - started:.0f} s", flush=True)
    finally:
        rounds.close()
    print(f"load average at end: {os.getloadavg()}")
    print(f"{options.rounds} rounds at {options.pace_ms:g} ms between keys: {len(misses)} "
          f"levels missed ({2 * options.rounds} level changes)")
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
