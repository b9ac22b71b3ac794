"""One Wayland test's world: headless sway with outputs at scales 1 and 2, the witness window
covering one output with the keyboard focus, and a virtual keyboard; and the runner that gives
each test of a file a fresh one and prints the summary line run.sh counts."""

import os
import time

from headless_sway import HeadlessSway
from wayland_clients import VirtualKeyboard, Witness

# HEADLESS-1: 1920 x 1080 at scale 1 at 0,0; HEADLESS-2: 2560 x 1440 at scale 2 (1280 x 720
# logical) at 1920,0.
TWO_OUTPUTS = ((1920, 1080, 1), (2560, 1440, 2))


class Desktop:
    """The session of one test. `release_shift_command` is the compositor's lone Left Shift
    binding (for the program under test, `<program> --activate`); it can be set later with
    `sway.bind_release_shift`."""

    def __init__(self, build, outputs=TWO_OUTPUTS, release_shift_command=None,
                 witness_output="HEADLESS-1"):
        self.build = build
        self.sway = HeadlessSway(outputs, release_shift_command)
        self.witness = self.keyboard = None
        try:
            self.keyboard = VirtualKeyboard(self.sway, build)
            self.witness = Witness(self.sway, build, output=witness_output)
        except BaseException:
            self.close()
            raise

    def log_tail(self):
        return self.sway.log_tail()

    def close(self):
        for client in (self.witness, self.keyboard):
            if client is not None:
                client.stop()
        self.sway.stop()


def run_file(tests, build, make_desktop=None, report_failure=None):
    """Runs each test of one file on a fresh desktop of its own, so that a failure cannot leave
    state behind for the next. Prints one line per test and the file's summary line. Answers
    (passed, failed). `report_failure(desktop)` may add lines (the program's log) to a failure."""
    make_desktop = make_desktop or (lambda: Desktop(build))
    passed = failed = 0
    for test in tests:
        started = time.monotonic()
        desktop = None
        try:
            # A test may bring its own desktop (another compositor or output) as `make_desktop`.
            desktop = getattr(test, "make_desktop", make_desktop)()
            test(desktop)
            passed += 1
            print(f"PASS {test.__name__} ({time.monotonic() - started:.1f} s)", flush=True)
        except Exception as error:  # noqa: BLE001 - every failure is reported
            failed += 1
            print(f"FAIL {test.__name__}: {type(error).__name__}: {error}", flush=True)
            if desktop is not None:
                print(desktop.log_tail(), flush=True)
                if report_failure is not None:
                    print(report_failure(desktop), flush=True)
        finally:
            if desktop is not None:
                desktop.close()
    print(f"{passed} passed, {failed} failed", flush=True)
    return passed, failed


def grid_point(width, height, region, target, precision):
    """The centre of a precision cell: 10 x 30 cells, each of 10 x 3 sub-cells, halves away
    from zero."""
    cell_width, cell_height = width / 10, height / 30
    x = region * cell_width + (precision % 10 + 0.5) * cell_width / 10
    y = target * cell_height + (precision // 10 + 0.5) * cell_height / 3
    return int(x + 0.5), int(y + 0.5)


def build_dir_from_arguments(argv):
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        raise SystemExit(f"usage: {os.path.basename(argv[0])} <build-dir>")
    return os.path.abspath(argv[1])
