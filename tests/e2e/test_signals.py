"""Ending the program from outside: SIGTERM goes through the exit events, so a button held by
a "down" action is released and the status is 0."""

import signal
import sys

from harness import run_file


def test_sigterm_releases_a_held_button(scenario):
    scenario.display.move_pointer(100, 100)
    scenario.app.open_overlay_with_left_shift()
    scenario.display.key("g", "a")
    scenario.display.xdotool("keydown", "ctrl", "keydown", "shift", "key", "z", "keyup", "shift",
                             "keyup", "ctrl")
    lines = scenario.window.wait_for_buttons(1)
    assert [line for line in lines if line.startswith("button")] == [
        "button press 1 at 778 390"], lines
    scenario.app.process.send_signal(signal.SIGTERM)
    assert scenario.app.wait_exit() == 0
    lines = scenario.window.wait_for_buttons(1)
    assert [line for line in lines if line.startswith("button")] == [
        "button release 1 at 778 390"], lines


def test_clicks_pass_through_the_open_overlay(scenario):
    scenario.app.open_overlay_with_left_shift()
    scenario.display.move_pointer(300, 300)
    scenario.display.xdotool("click", "1")
    lines = scenario.window.wait_for_buttons(2)
    assert [line for line in lines if line.startswith("button")] == [
        "button press 1 at 300 300", "button release 1 at 300 300"], lines
    assert scenario.app.overlay_shown()
    assert scenario.display.focused_window() == scenario.window.id


if __name__ == "__main__":
    tests = [test_sigterm_releases_a_held_button, test_clicks_pass_through_the_open_overlay]
    sys.exit(1 if run_file(tests, sys.argv[1])[1] else 0)
