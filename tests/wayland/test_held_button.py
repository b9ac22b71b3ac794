"""Nothing stays pressed under headless sway: a drag begun with Ctrl+Shift on the final key is
ended by a left button release at the same point when Esc closes the overlay opened for its drop,
and when the program is ended with SIGTERM (status 0)."""

import os
import signal
import sys

from wayland_harness import build_dir_from_arguments, run_file
from zentrivo_session import BTN_LEFT, grid_point, with_program

BUILD = build_dir_from_arguments(sys.argv)
# G A Z on the 1920 x 1080 output at scale 1.
POINT = grid_point(1920, 1080, 4, 10, 20)


def begin_drag(desktop):
    """G A Z with Ctrl+Shift: the left button goes down at the grid's point and stays down."""
    witness = desktop.witness
    witness.take()
    desktop.keyboard.type("Shift_L")
    witness.wait_for(lambda event: event.text == "keyboard leave", what="the overlay")
    desktop.keyboard.type("g", "a", "Control_L+Shift_L+z")
    press = witness.wait_for(lambda event: event.words[:2] == ["pointer", "button"],
                             what="the drag's press")
    assert press.words[2:4] == ["press", str(BTN_LEFT)], press
    witness.wait_for(lambda event: event.text == "keyboard enter", what="the keyboard back")


def wait_release(witness, what):
    release = witness.wait_for(lambda event: event.words[:2] == ["pointer", "button"],
                               what=f"the release {what}")
    assert release.words[2:4] == ["release", str(BTN_LEFT)], release
    assert (float(release.words[5]), float(release.words[6])) == POINT, release


@with_program
def test_escape_during_a_drag_releases_the_button(desktop, program):
    begin_drag(desktop)
    witness = desktop.witness
    desktop.keyboard.type("Shift_L")
    witness.wait_for(lambda event: event.text == "keyboard leave", what="the overlay for the drop")
    desktop.keyboard.type("h", "Escape")
    wait_release(witness, "when Esc closes the overlay")
    witness.wait_for(lambda event: event.text == "keyboard enter", what="the keyboard back")
    desktop.keyboard.type("q")
    assert [key for state, key in desktop.witness.keys(witness.take()) if state == "press"] \
        == ["q"]


@with_program
def test_sigterm_during_a_drag_releases_the_button_and_exits_zero(desktop, program):
    begin_drag(desktop)
    os.kill(program.pid(), signal.SIGTERM)
    wait_release(desktop.witness, "when the program ends")
    # dbus-run-session ends with the program's own status.
    assert program.process.wait(10) == 0, program.process.returncode


if __name__ == "__main__":
    _, failed = run_file([test_escape_during_a_drag_releases_the_button,
                          test_sigterm_during_a_drag_releases_the_button_and_exits_zero], BUILD)
    sys.exit(1 if failed else 0)
