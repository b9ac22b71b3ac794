"""Free cursor mode under headless sway, entered from the tray menu (over D-Bus, as a panel
would): a held L moves the pointer right in many small steps, M scrolls up and R right-clicks
where the pointer is, all reaching the witness; Esc leaves the mode and the witness has the
keyboard again, having seen none of those keys."""

import sys

from wayland_harness import build_dir_from_arguments, run_file
from zentrivo_session import BTN_RIGHT, grid_point, with_program

BUILD = build_dir_from_arguments(sys.argv)


def positions(events):
    return [(float(event.words[2]), float(event.words[3])) for event in events
            if event.words[:2] in (["pointer", "motion"], ["pointer", "enter"])]


@with_program
def test_held_keys_move_the_pointer_and_clicks_and_scrolls_reach_the_witness(desktop, program):
    witness = desktop.witness
    # Alt on the final key only moves the pointer: a known start for the motion.
    desktop.keyboard.type("Shift_L")
    witness.wait_for(lambda event: event.text == "keyboard leave", what="the overlay")
    desktop.keyboard.type("g", "a", "Alt_L+z")
    start = grid_point(1920, 1080, 4, 10, 20)
    witness.wait_for(lambda event: event.text == "keyboard enter", what="the keyboard back")
    witness.take()

    program.click_tray_item("Enter free cursor mode")
    witness.wait_for(lambda event: event.text == "keyboard leave", what="free cursor mode")
    witness.take()
    desktop.keyboard.type("down:l", "sleep:700", "up:l")
    moved = positions(witness.take())
    xs = [x for x, _ in moved]
    assert moved and xs[0] >= start[0] and xs[-1] > start[0] + 20, (start, moved)
    assert xs == sorted(xs) and all(y == start[1] for _, y in moved), moved
    assert len(set(xs)) >= 10, f"a few jumps, not a smooth motion: {xs}"
    here = moved[-1]

    desktop.keyboard.type("m")
    # One notch (the default scroll speed of 120 units) up: -1 on Wayland's vertical axis.
    scroll = witness.wait_for(lambda event: event.words[:3] == ["pointer", "axis", "discrete"],
                              what="the scroll")
    assert scroll.words[3:] == ["vertical", "-1"], scroll
    witness.wait_for(lambda event: event.text == "keyboard leave", what="free cursor again")
    desktop.keyboard.type("r")
    buttons = []
    for _ in range(2):
        event = witness.wait_for(lambda event: event.words[:2] == ["pointer", "button"],
                                 what="the right click")
        buttons.append(witness.buttons([event])[0])
    assert buttons == [("press", BTN_RIGHT, *here), ("release", BTN_RIGHT, *here)], buttons
    witness.wait_for(lambda event: event.text == "keyboard leave", what="free cursor again")

    desktop.keyboard.type("Escape")
    witness.wait_for(lambda event: event.text == "keyboard enter", what="the keyboard back")
    desktop.keyboard.type("q")
    events = witness.take()
    typed = [key for state, key in witness.keys(witness.history) if state == "press"]
    assert typed[-1:] == ["q"] and not set(typed) & {"l", "m", "r", "g", "a", "z"}, typed
    assert not witness.buttons(events), events


if __name__ == "__main__":
    _, failed = run_file([test_held_keys_move_the_pointer_and_clicks_and_scrolls_reach_the_witness],
                         BUILD)
    sys.exit(1 if failed else 0)
