"""The program on headless GNOME 43 through its Shell extension, as the test user (outside the
`input` group): a lone Left Shift tap shows the grid over the whole monitor, g a z clicks the
grid's point in the fullscreen witness to the pixel (the session's first click is the program's,
so a lost first click would fail here), no selection key reaches the witness and its keyboard
comes back; Shift with a letter, Right Shift and Shift with a click open nothing."""

import sys

from gnome_harness import GnomeDesktop, with_gnome_program
from headless_sway import wait_until
from wayland_clients import Witness
from wayland_harness import build_dir_from_arguments, grid_point, run_file
from zentrivo_session import BTN_LEFT

BUILD = build_dir_from_arguments(sys.argv)

# (what is done, the steps typed; "click" is a left click of the tests' pointer) that must not
# open the overlay.
NOT_A_TAP = [
    ("Shift+letter", ["Shift_L+q"]),
    ("Right Shift", ["Shift_R"]),
    ("Shift+click", ["down:Shift_L", "click", "up:Shift_L"]),
]


@with_gnome_program
def test_tap_opens_the_grid_and_g_a_z_clicks_its_point_exactly(desktop, program):
    witness = desktop.witness
    desktop.open_overlay()
    desktop.type("g", "a", "z")
    press = witness.wait_for(lambda event: event.words[:2] == ["pointer", "button"],
                             timeout=10, what="the click")
    witness.wait_for(lambda event: event.words[:3] == ["pointer", "button", "release"],
                     what="the click's release")
    events = witness.history[witness.history.index(press):] + witness.take()
    x, y = grid_point(1920, 1080, 4, 10, 20)
    assert Witness.buttons(events) == [("press", BTN_LEFT, x, y), ("release", BTN_LEFT, x, y)], \
        Witness.buttons(events)
    assert not desktop.modal() and not desktop.overlay()[0], "the overlay stayed after the click"
    desktop.type("q")
    witness.take()
    # The tap's own Shift reaches the witness, as every key does until the overlay shows.
    typed = [key for state, key in Witness.keys(witness.history) if state == "press"]
    assert typed == ["Shift_L", "q"], f"the witness got the keys {typed}, not only the tap's " \
        "Shift and the q typed after"


@with_gnome_program
def test_shift_with_another_key_or_a_click_and_right_shift_open_nothing(desktop, program):
    witness = desktop.witness
    failures = []
    for name, steps in NOT_A_TAP:
        for step in steps:
            if step == "click":
                desktop.shell.pointer("p.notify_absolute_motion(t, 300, 300); "
                                      "p.notify_button(t, 1, imports.gi.Clutter.ButtonState"
                                      ".PRESSED); p.notify_button(t + 1, 1, imports.gi.Clutter"
                                      ".ButtonState.RELEASED)")
            else:
                desktop.type(step)
        overlay = desktop.overlay()
        if (overlay and overlay[0]) or desktop.modal():
            failures.append(f"{name} opened the overlay")
            desktop.type("Escape")
    assert not failures, "; ".join(failures)
    # The tap still works after them, and the keys typed went to the witness.
    desktop.open_overlay()
    desktop.type("Escape")
    wait_until(lambda: not desktop.modal(), timeout=5, what="Escape to close the overlay")
    witness.take()
    typed = [key for state, key in Witness.keys(witness.history) if state == "press"]
    assert "q" in typed, f"Shift+q did not reach the witness: {typed}"


if __name__ == "__main__":
    _, failed = run_file([test_tap_opens_the_grid_and_g_a_z_clicks_its_point_exactly,
                          test_shift_with_another_key_or_a_click_and_right_shift_open_nothing],
                         BUILD, make_desktop=lambda: GnomeDesktop(BUILD))
    sys.exit(1 if failed else 0)
