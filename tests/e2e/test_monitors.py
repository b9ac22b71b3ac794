"""Two monitors side by side on one wide virtual screen: the overlay opens over the pointer's
monitor, the arrow keys move it across, and a selection resolves on the monitor it covers."""

import sys

from harness import run_file, wait_until

MONITORS = [("left", 0, 0, 1920, 1080), ("right", 1920, 0, 1920, 1080)]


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


if __name__ == "__main__":
    tests = [test_overlay_opens_on_the_pointers_monitor_and_arrows_move_it,
             test_a_selection_resolves_on_the_covered_monitor]
    sys.exit(1 if run_file(tests, sys.argv[1], size="3840x1080", monitors=MONITORS)[1] else 0)
