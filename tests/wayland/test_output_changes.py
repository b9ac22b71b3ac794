"""The overlay opens on the output the compositor has focused at the tap, right after outputs
change under headless sway: an output is added, set to its size and scale and focused, an
application covers it, and the tap, then g a z, must click that application at the grid's point,
twenty times in a row, on a quiet machine and with a CPU load running beside it; and an output
re-scaled between two openings is covered at its new scale.

The program's own Wayland connection is read only when the program uses it, so each new output is
first heard of at the tap that should open on it (see WaylandDesktopConnection).

sway 1.7's headless outputs cannot be disabled or unplugged ("Unsupported output state fields"
from wlroots 0.15's headless backend), so the removal of an output cannot be staged here."""

import contextlib
import os
import subprocess
import sys
import time

from wayland_clients import Witness
from wayland_harness import Desktop, build_dir_from_arguments, run_file
from zentrivo_session import BTN_LEFT, grid_point, with_program

BUILD = build_dir_from_arguments(sys.argv)

OPENINGS = 20
# The outputs the openings add, in turn: the issue's own (2560 x 1440 at scale 2), then smaller
# ones at scales 1 and 2, each laid out right of the last (sway 1.7 keeps every output it made);
# consecutive ones differ in logical size, so that the application moved there is configured anew.
ADDED = [(2560, 1440, 2), (1600, 900, 1), (1600, 1000, 2)]


def one_output_desktop():
    return Desktop(BUILD, outputs=((1920, 1080, 1),))


@contextlib.contextmanager
def cpu_load():
    """Busy loops on every core beside the test, as on a machine that is working."""
    hogs = [subprocess.Popen([sys.executable, "-c", "while True: pass"],
                             stdin=subprocess.DEVNULL) for _ in range(os.cpu_count() or 2)]
    try:
        yield
    finally:
        for hog in hogs:
            hog.kill()
            hog.wait()


def press_of(witness, what, timeout=10.0):
    return witness.wait_for(lambda event: event.words[:3] == ["pointer", "button", "press"],
                            timeout=timeout, what=what)


def select_on(desktop, witness, what):
    """Taps, waits for the overlay to take the keyboard from `witness` (the focused application)
    and types g a z; answers where the click reached the witness, in its logical pixels."""
    witness.take(quiet=0.05)
    desktop.keyboard.type("Shift_L")
    witness.wait_for(lambda event: event.text == "keyboard leave", timeout=10,
                     what=f"the overlay to open ({what})")
    desktop.keyboard.type("g", "a", "z")
    press = press_of(witness, f"the click ({what})")
    assert press.words[3] == str(BTN_LEFT), press
    return float(press.words[5]), float(press.words[6])


def expected_click(width, height, scale):
    # G A Z: region 4, target 10, precision 20, in the output's physical pixels; the witness
    # reports logical ones.
    x, y = grid_point(width, height, 4, 10, 20)
    return x / scale, y / scale


def open_on_added_outputs(desktop, openings):
    """The issue's scenario: one output and a selection on it, then output after output added,
    focused and covered by an application, each opening expected on it."""
    sway, first = desktop.sway, desktop.witness
    assert select_on(desktop, first, "on the first output") == expected_click(1920, 1080, 1)
    first.take()
    second = Witness(sway, BUILD, app_id="zentrivo-witness-2", colour="c03020")
    failures = []
    try:
        x = 1920
        for opening in range(openings):
            width, height, scale = ADDED[opening % len(ADDED)]
            name = sway.add_output()
            sway.configure_output(name, width, height, scale, x, 0)
            x += width // scale
            sway.focus_output(name)
            # An application opened on it has the focus; the tap comes 0.8 s later, as in the
            # report (the program reads nothing of the outputs meanwhile).
            second.place(name)
            time.sleep(0.8)
            try:
                seen = select_on(desktop, second, f"opening {opening + 1} on {name}")
            except AssertionError as error:
                failures.append(f"opening {opening + 1} on {name}: {error}")
                desktop.keyboard.type("Escape")
                continue
            if seen != expected_click(width, height, scale):
                failures.append(f"opening {opening + 1} on {name}: the click landed at {seen}")
            if Witness.buttons(first.take(quiet=0.05)):
                failures.append(f"opening {opening + 1}: a click reached the first output")
        typed = [key for witness in (first, second)
                 for state, key in Witness.keys(witness.history) if state == "press"]
        if any(key in ("g", "a", "z") for key in typed):
            failures.append(f"selection keys reached an application: {typed}")
    finally:
        second.stop()
    assert not failures, f"{len(failures)} of {openings} openings failed: " + "; ".join(failures)


@with_program
def test_twenty_openings_on_outputs_just_added_and_focused(desktop, program):
    open_on_added_outputs(desktop, OPENINGS)


@with_program
def test_twenty_openings_on_outputs_just_added_under_cpu_load(desktop, program):
    with cpu_load():
        open_on_added_outputs(desktop, OPENINGS)


@with_program
def test_an_output_re_scaled_between_openings_is_covered_at_its_new_scale(desktop, program):
    sway, witness = desktop.sway, desktop.witness
    for scale, (width, height) in ((2, (1920, 1080)), (1, (1920, 1080)), (2, (2560, 1440))):
        sway.configure_output("HEADLESS-1", width, height, scale, 0, 0)
        witness.place("HEADLESS-1")
        seen = select_on(desktop, witness, f"at {width} x {height}, scale {scale}")
        assert seen == expected_click(width, height, scale), (scale, width, height, seen)
        time.sleep(0.3)


for test in (test_twenty_openings_on_outputs_just_added_and_focused,
             test_twenty_openings_on_outputs_just_added_under_cpu_load,
             test_an_output_re_scaled_between_openings_is_covered_at_its_new_scale):
    test.make_desktop = one_output_desktop


if __name__ == "__main__":
    _, failed = run_file([test_twenty_openings_on_outputs_just_added_and_focused,
                          test_twenty_openings_on_outputs_just_added_under_cpu_load,
                          test_an_output_re_scaled_between_openings_is_covered_at_its_new_scale],
                         BUILD)
    sys.exit(1 if failed else 0)
