"""A Shift-click and a Shift-scroll are not Left Shift taps: real XTest buttons and wheel notches
between the Left Shift press and release keep the overlay closed and reach the application with
Shift held, while a plain tap still opens the overlay."""

import sys
import time

from harness import run_file, wait_until

# Long enough for an overlay that a tap opened to be on screen (a plain tap below shows it in
# well under a second on these machines).
SETTLE_SECONDS = 1.5
TAP_LIMIT_SECONDS = 0.28


def shift_held_around(scenario, *actions):
    """Left Shift down, the xdotool actions, Left Shift up, all in one xdotool run so the whole
    gesture fits well inside the 280 ms tap limit; a run that took longer proves nothing and is
    tried again."""
    for _ in range(3):
        started = time.monotonic()
        scenario.display.xdotool("keydown", "Shift_L", *actions, "keyup", "Shift_L")
        if time.monotonic() - started < TAP_LIMIT_SECONDS - 0.05:
            return
        # Too slow to have been a tap either way: let whatever it did settle before the retry.
        time.sleep(SETTLE_SECONDS)
        if scenario.app.overlay_shown():
            scenario.display.key("Escape")
            scenario.app.wait_overlay_hidden()
    raise AssertionError("the machine never managed Shift, click and release inside 280 ms")


def assert_overlay_stays_closed(scenario, gesture):
    time.sleep(SETTLE_SECONDS)
    assert not scenario.app.overlay_shown(), f"the {gesture} opened the overlay"


def assert_plain_tap_opens(scenario):
    scenario.window.take()
    scenario.display.xdotool("keydown", "Shift_L", "keyup", "Shift_L")
    wait_until(scenario.app.overlay_shown, timeout=3, what="a plain tap to open the overlay")
    scenario.display.key("Escape")
    scenario.app.wait_overlay_hidden()


def test_a_shift_click_reaches_the_window_and_opens_nothing(scenario):
    scenario.display.move_pointer(300, 300)
    scenario.window.take()
    for button in ("1", "3"):
        shift_held_around(scenario, "click", button)
        assert_overlay_stays_closed(scenario, f"Shift-click of button {button}")
        lines = [line for line in scenario.window.take() if line.startswith("button")]
        assert lines == [f"button press {button} at 300 300 with shift",
                         f"button release {button} at 300 300 with shift"], lines
    assert_plain_tap_opens(scenario)


def test_a_shift_wheel_turn_reaches_the_window_and_opens_nothing(scenario):
    scenario.display.move_pointer(400, 200)
    scenario.window.take()
    for notch in ("5", "6"):
        shift_held_around(scenario, "click", notch)
        assert_overlay_stays_closed(scenario, f"Shift-scroll with button {notch}")
        lines = [line for line in scenario.window.take() if line.startswith("button")]
        assert lines == [f"button press {notch} at 400 200 with shift",
                         f"button release {notch} at 400 200 with shift"], lines
    assert_plain_tap_opens(scenario)


TESTS = [
    test_a_shift_click_reaches_the_window_and_opens_nothing,
    test_a_shift_wheel_turn_reaches_the_window_and_opens_nothing,
]

if __name__ == "__main__":
    sys.exit(1 if run_file(TESTS, sys.argv[1])[1] else 0)
