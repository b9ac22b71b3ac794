"""Moving about in the overlay under headless sway: Backspace steps back to the first level from
the second and from the third, and the arrows move the open overlay between the scale 1 output
and the scale 2 one, never past the last, with the keys typed right after an arrow at a person's
pace reaching the overlay, not the application. Each case is judged by where its selection lands on
the witness of the output it should end on."""

import sys
import time

from wayland_clients import Witness
from wayland_harness import build_dir_from_arguments, run_file
from zentrivo_session import BTN_LEFT, grid_point, with_program

BUILD = build_dir_from_arguments(sys.argv)

SCALE_1 = ("HEADLESS-1", (1920, 1080), 1)
SCALE_2 = ("HEADLESS-2", (2560, 1440), 2)

# (what, the focused output where the overlay opens, keys typed once it is open, output it must
# land on, grid point of the selection that counts, whether the click is checked). Without the
# step back, "g a Backspace g" would choose precision G, and "g Backspace h" target H.
CASES = [
    ("Backspace at the third level", SCALE_1, ("g", "a", "BackSpace", "g", "a", "z"), SCALE_1,
     (4, 10, 20), True),
    ("Backspace at the second level", SCALE_1, ("g", "BackSpace", "h", "s", "x"), SCALE_1,
     (5, 11, 21), True),
    ("Backspace at the third level at scale 2", SCALE_2,
     ("g", "a", "BackSpace", "g", "a", "z"), SCALE_2, (4, 10, 20), True),
    ("Right, then Left back to the scale 1 output", SCALE_1,
     ("Right", "sleep:600", "Left", "sleep:600", "g", "a", "z"), SCALE_1, (4, 10, 20), True),
    ("Right twice stays on the scale 2 output", SCALE_1,
     ("Right", "sleep:600", "Right", "sleep:600", "h", "s", "x"), SCALE_2, (5, 11, 21), True),
    # At a person's pace, 100 ms apart: the keys typed while the overlay moves to the other
    # output reach it all the same, and never the application beneath.
    ("Right, then Left at a person's pace", SCALE_1, ("Right", "Left", "g", "a", "z"), SCALE_1,
     (4, 10, 20), True),
    ("Right, then g a z at a person's pace", SCALE_1, ("Right", "g", "a", "z"), SCALE_2,
     (4, 10, 20), True),
    ("Left, then h s x at a person's pace", SCALE_2, ("Left", "h", "s", "x"), SCALE_1,
     (5, 11, 21), True),
]


def landing(witness, output, grid, with_click):
    name, (width, height), scale = output
    x, y = grid_point(width, height, *grid)
    point = (x / scale, y / scale)
    if with_click:
        event = witness.wait_for(lambda event: event.words[:3] == ["pointer", "button", "press"],
                                 what=f"the click on {name}")
        return Witness.buttons([event])[0], ("press", BTN_LEFT, *point)
    event = witness.wait_for(lambda event: event.words[:2] in (["pointer", "enter"],
                                                               ["pointer", "motion"]),
                             what=f"the pointer on {name}")
    return (float(event.words[2]), float(event.words[3])), point


def wait_keyboard_taken(witnesses, timeout=5.0):
    """Waits until the witness that has the keyboard (a click gives it to the window clicked)
    loses it to the overlay."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for witness in witnesses:
            if any(event.text == "keyboard leave" for event in witness.take(quiet=0.05)):
                return
    raise AssertionError("the overlay did not take the keyboard")


@with_program
def test_backspace_steps_back_and_the_arrows_move_between_outputs(desktop, program):
    witnesses = {SCALE_1[0]: desktop.witness,
                 SCALE_2[0]: Witness(desktop.sway, BUILD, output=SCALE_2[0],
                                     app_id="zentrivo-witness-2", colour="c03020")}
    failures = []
    try:
        for what, start, keys, output, grid, with_click in CASES:
            desktop.sway.focus_output(start[0])
            for witness in witnesses.values():
                witness.take()
            desktop.keyboard.type("Shift_L")
            wait_keyboard_taken(witnesses.values())
            desktop.keyboard.type(*keys)
            try:
                seen, expected = landing(witnesses[output[0]], output, grid, with_click)
                if seen != expected:
                    failures.append(f"{what}: landed at {seen}, not {expected}")
            except AssertionError as error:
                failures.append(f"{what}: {error}")
            others = [name for name, witness in witnesses.items() if name != output[0]
                      and Witness.buttons(witness.take())]
            if others:
                failures.append(f"{what}: a click reached {others}")
        typed = [key for witness in witnesses.values()
                 for state, key in Witness.keys(witness.history) if state == "press"]
        if any(key in ("g", "a", "z", "h", "s", "x", "BackSpace", "Left", "Right")
               for key in typed):
            failures.append(f"overlay keys reached a witness: {typed}")
        assert not failures, "; ".join(failures)
    finally:
        witnesses[SCALE_2[0]].stop()


if __name__ == "__main__":
    _, failed = run_file([test_backspace_steps_back_and_the_arrows_move_between_outputs], BUILD)
    sys.exit(1 if failed else 0)
