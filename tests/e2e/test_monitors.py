"""Two monitors side by side on one wide virtual screen: the overlay opens over the pointer's
monitor, the arrow keys move it across, and a selection resolves on the monitor it covers."""

import json
import os
import sys
import time

from harness import program_declarations, run_file, wait_until

MONITORS = [("left", 0, 0, 1920, 1080), ("right", 1920, 0, 1920, 1080)]
LEFT, RIGHT = (0, 0, 1920, 1080), (1920, 0, 1920, 1080)
DEFAULTS = dict(program_declarations()["default_config"], launch_at_startup=False)


def test_overlay_opens_on_the_pointers_monitor_and_arrows_move_it(scenario):
    scenario.display.move_pointer(2500, 500)
    scenario.app.open_overlay_with_left_shift()
    assert scenario.app.overlay() == (1920, 0, 1920, 1080, True), scenario.app.overlay()
    scenario.display.key("Left")
    wait_until(lambda: scenario.app.overlay()[:4] == (0, 0, 1920, 1080), what="moved left")
    scenario.display.key("Left")  # no wrap-around past the leftmost monitor
    scenario.display.key("Right")
    wait_until(lambda: scenario.app.overlay()[:4] == (1920, 0, 1920, 1080), what="moved right")


def test_a_selection_resolves_on_the_covered_monitor(scenario):
    scenario.display.move_pointer(2500, 500)
    scenario.app.open_overlay_with_left_shift()
    scenario.display.key("g", "a", "z")
    wait_until(lambda: scenario.display.pointer() == (1920 + 778, 390), what="the pointer")
    lines = scenario.window.wait_for_buttons(2)
    assert [line for line in lines if line.startswith("button")] == [
        "button press 1 at 2698 390", "button release 1 at 2698 390"], lines


def write_settings(scenario, **changes):
    # The program reads the settings file at every opening, so a change counts at once.
    os.makedirs(os.path.dirname(scenario.app.config_file), exist_ok=True)
    with open(scenario.app.config_file, "w") as file:
        json.dump(dict(DEFAULTS, **changes), file)


def open_on(scenario, pointer):
    scenario.display.move_pointer(*pointer)
    scenario.app.open_overlay_with_left_shift()
    return scenario.app.overlay()[:4]


def switch_and_close(scenario, arrow, delay):
    """The arrow and Esc typed `delay` ms apart; the overlay closes wherever it got to."""
    scenario.display.key(arrow, "Escape", delay=delay)
    scenario.app.wait_overlay_hidden()


def assert_stays(scenario, expected, what):
    """The opening is where the placement rule puts it, and no key left over from the last
    opening moves it afterwards."""
    assert scenario.app.overlay()[:4] == expected, f"{what}: {scenario.app.overlay()}"
    time.sleep(0.5)
    assert scenario.app.overlay()[:4] == expected, f"{what}, later: {scenario.app.overlay()}"


def test_reopening_after_a_switch_follows_the_pointer(scenario):
    for delay in (300, 10):
        for round_number in range(3):
            what = f"round {round_number}, arrow and Esc {delay} ms apart"
            assert open_on(scenario, (500, 500)) == LEFT, what
            scenario.display.key("Right")
            wait_until(lambda: scenario.app.overlay()[:4] == RIGHT, what=f"{what}: moved right")
            switch_and_close(scenario, "Left", delay)
            # The pointer stays on the left monitor; the opening goes back to it.
            assert open_on(scenario, (500, 500)) == LEFT, what
            switch_and_close(scenario, "Right", delay)
            assert open_on(scenario, (2500, 500)) == RIGHT, what
            switch_and_close(scenario, "Left", delay)
            scenario.display.move_pointer(500, 500)
            scenario.app.open_overlay_with_left_shift()
            assert_stays(scenario, LEFT, what)
            scenario.display.key("Escape")
            scenario.app.wait_overlay_hidden()


def test_reopening_after_a_quick_switch_and_esc_lands_under_the_pointer(scenario):
    for round_number in range(10):
        what = f"round {round_number}"
        scenario.display.move_pointer(500, 500)
        scenario.app.open_overlay_with_left_shift()
        switch_and_close(scenario, "Right", 10)
        scenario.display.move_pointer(500, 500)
        scenario.app.open_overlay_with_left_shift()
        assert_stays(scenario, LEFT, what)
        # A selection after it resolves on that monitor: no key of the last opening is left.
        scenario.display.key("g", "a", "z")
        wait_until(lambda: scenario.display.pointer() == (778, 390), what=f"{what}: the pointer")
        scenario.app.wait_overlay_hidden()
        scenario.window.take()


def test_without_following_the_pointer_a_reopening_keeps_the_switched_monitor(scenario):
    write_settings(scenario, follow_pointer_monitor=False)
    assert open_on(scenario, (500, 500)) == LEFT
    for delay, arrow, expected in ((300, "Right", RIGHT), (10, "Left", LEFT),
                                   (10, "Right", RIGHT), (300, "Left", LEFT)):
        what = f"{arrow} and Esc {delay} ms apart"
        switch_and_close(scenario, arrow, delay)
        # The pointer is elsewhere each time; only the switch decides.
        pointer = (500, 500) if expected == RIGHT else (2500, 500)
        scenario.display.move_pointer(*pointer)
        scenario.app.open_overlay_with_left_shift()
        assert_stays(scenario, expected, what)


if __name__ == "__main__":
    tests = [test_overlay_opens_on_the_pointers_monitor_and_arrows_move_it,
             test_a_selection_resolves_on_the_covered_monitor,
             test_reopening_after_a_switch_follows_the_pointer,
             test_reopening_after_a_quick_switch_and_esc_lands_under_the_pointer,
             test_without_following_the_pointer_a_reopening_keeps_the_switched_monitor]
    sys.exit(1 if run_file(tests, sys.argv[1], size="3840x1080", monitors=MONITORS)[1] else 0)
