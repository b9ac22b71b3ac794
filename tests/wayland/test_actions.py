"""The final key's modifiers choose the action under headless sway, and the action reaches the
witness at the grid's point on the scale 1 output and on the scale 2 one: Shift gives a right
click, Ctrl a double click, Ctrl+Shift presses the left button and a later Ctrl+Alt releases it
at the next point (a drag). The selection keys never reach the witness, whose keyboard comes back
after each selection."""

import sys

from wayland_clients import Witness
from wayland_harness import build_dir_from_arguments, run_file
from zentrivo_session import BTN_LEFT, BTN_RIGHT, grid_point, with_program

BUILD = build_dir_from_arguments(sys.argv)

# G A Z: region 4, target 10, precision 20; H S X: region 5, target 11, precision 21.
G_A_Z = (("g", "a", "z"), (4, 10, 20))
H_S_X = (("h", "s", "x"), (5, 11, 21))

# (name, [(keys, modifiers of the final key, [(button state, button) expected there])]).
CASES = [
    ("right", [(G_A_Z, ("Shift_L",), [("press", BTN_RIGHT), ("release", BTN_RIGHT)])]),
    ("double", [(G_A_Z, ("Control_L",), [("press", BTN_LEFT), ("release", BTN_LEFT)] * 2)]),
    ("drag", [(G_A_Z, ("Control_L", "Shift_L"), [("press", BTN_LEFT)]),
              (H_S_X, ("Control_L", "Alt_L"), [("release", BTN_LEFT)])]),
]

# (output, physical size, scale, the arrow that brings an open overlay there).
OUTPUTS = {
    "HEADLESS-1": ((1920, 1080), 1, "Left"),
    "HEADLESS-2": ((2560, 1440), 2, "Right"),
}


def select_on(desktop, witness, output, keys, modifiers):
    """Opens the overlay with a Left Shift tap, brings it to `output` and types the selection,
    the last key with the modifiers held."""
    _, _, arrow = OUTPUTS[output]
    desktop.keyboard.type("Shift_L")
    witness.wait_for(lambda event: event.text == "keyboard leave",
                     what="the overlay to take the keyboard")
    desktop.keyboard.type(arrow, keys[0], keys[1], "+".join((*modifiers, keys[2])))


def expected_point(output, grid):
    (width, height), scale, _ = OUTPUTS[output]
    x, y = grid_point(width, height, *grid)
    return x / scale, y / scale


def check_actions(desktop, witness, output):
    failures = []
    for name, selections in CASES:
        witness.take()
        for (keys, grid), modifiers, buttons in selections:
            start = len(witness.history)
            select_on(desktop, witness, output, keys, modifiers)
            point = expected_point(output, grid)
            for state, button in buttons:
                witness.wait_for(lambda event: event.words[:2] == ["pointer", "button"],
                                 what=f"{name}: button {state} {button} at {point}")
            witness.take()
            events = witness.history[start:]
            seen = Witness.buttons(events)
            expected = [(state, button, *point) for state, button in buttons]
            if seen != expected:
                failures.append(f"{name} on {output}: {seen}, not {expected}")
            if not any(event.text == "keyboard enter" for event in events):
                failures.append(f"{name} on {output}: the keyboard did not come back")
    typed = [key for state, key in Witness.keys(witness.history) if state == "press"]
    stray = [key for key in typed if key in "gazhsx"]
    assert not failures, "; ".join(failures)
    assert not stray, f"selection keys reached the witness: {typed}"
    desktop.keyboard.type("q")
    assert ("press", "q") in Witness.keys(witness.take()), "the keyboard did not come back"


@with_program
def test_right_double_and_drag_land_on_the_grid_point_at_scale_1(desktop, program):
    check_actions(desktop, desktop.witness, "HEADLESS-1")


@with_program
def test_right_double_and_drag_land_on_the_grid_point_at_scale_2(desktop, program):
    second = Witness(desktop.sway, BUILD, output="HEADLESS-2", app_id="zentrivo-witness-2",
                     colour="c03020")
    try:
        check_actions(desktop, second, "HEADLESS-2")
    finally:
        second.stop()


if __name__ == "__main__":
    _, failed = run_file([test_right_double_and_drag_land_on_the_grid_point_at_scale_1,
                          test_right_double_and_drag_land_on_the_grid_point_at_scale_2], BUILD)
    sys.exit(1 if failed else 0)
