"""Start, the Left Shift tap, a three-key selection and its six actions, Esc, continuous mode,
the second start, the tray menu, the emergency toggle and exit, on one 1920 x 1080 monitor."""

import json
import os
import sys
import time

from harness import program_declarations, run_file, wait_until

# The program's defaults, with start at sign-in off.
DEFAULTS = dict(program_declarations()["default_config"], launch_at_startup=False)


def buttons(lines):
    return [line for line in lines if line.startswith("button")]


def select(scenario, keys, modifiers=()):
    """Opens the overlay with a Left Shift tap and types the three keys, the last one with the
    modifiers held."""
    display = scenario.display
    scenario.app.open_overlay_with_left_shift()
    display.key(*keys[:2])
    display.xdotool("keydown", *modifiers, "key", keys[2], "keyup", *reversed(modifiers)) \
        if modifiers else display.key(keys[2])


def test_start_shows_the_settings_window_and_writes_nothing(scenario):
    assert scenario.app.settings() == (480, 200, 960, 680, True), scenario.app.settings()
    assert not scenario.app.overlay_shown()
    assert not os.path.exists(scenario.app.config_file)


def test_left_shift_tap_covers_the_pointers_monitor_without_taking_focus(scenario):
    scenario.display.move_pointer(500, 500)
    scenario.app.open_overlay_with_left_shift()
    assert scenario.app.overlay() == (0, 0, 1920, 1080, True), scenario.app.overlay()
    assert scenario.display.focused_window() == scenario.window.id
    scenario.display.key("Escape")
    scenario.app.wait_overlay_hidden()
    scenario.window.take()


def test_g_a_z_moves_to_778_390_and_clicks_once(scenario):
    scenario.display.move_pointer(100, 100)
    select(scenario, ["g", "a", "z"])
    wait_until(lambda: scenario.display.pointer() == (778, 390), what="the pointer at 778 390")
    lines = scenario.window.wait_for_buttons(2)
    assert buttons(lines) == ["button press 1 at 778 390", "button release 1 at 778 390"], lines
    assert not any(line.startswith("key press") and line[-1] in "gaz" for line in lines), lines
    scenario.app.wait_overlay_hidden()
    assert scenario.display.focused_window() == scenario.window.id


def test_modifiers_choose_the_action(scenario):
    cases = [
        (["shift"], ["button press 3 at 778 390", "button release 3 at 778 390"]),
        (["ctrl"], ["button press 1 at 778 390", "button release 1 at 778 390"] * 2),
        (["alt"], []),
        (["ctrl", "shift"], ["button press 1 at 778 390"]),
        (["ctrl", "alt"], ["button release 1 at 778 390"]),
    ]
    for modifiers, expected in cases:
        scenario.display.move_pointer(100, 100)
        select(scenario, ["g", "a", "z"], modifiers)
        wait_until(lambda: scenario.display.pointer() == (778, 390), what="the pointer moved")
        lines = scenario.window.wait_for_buttons(len(expected))
        assert buttons(lines) == expected, (modifiers, lines)
        scenario.app.wait_overlay_hidden()


def test_escape_closes_the_overlay_and_keys_reach_the_application_again(scenario):
    scenario.app.open_overlay_with_left_shift()
    scenario.display.key("Escape")
    scenario.app.wait_overlay_hidden()
    scenario.window.take()
    scenario.display.key("x")
    assert "key press x" in scenario.window.take()


def test_continuous_mode_reopens_after_the_action(scenario):
    # The program reads the settings file at every operation, so a change takes effect at once.
    os.makedirs(os.path.dirname(scenario.app.config_file), exist_ok=True)
    with open(scenario.app.config_file, "w") as file:
        json.dump(dict(DEFAULTS, continuous_mode=True), file)
    try:
        select(scenario, ["g", "a", "z"])
        lines = scenario.window.wait_for_buttons(2)
        assert buttons(lines) == ["button press 1 at 778 390", "button release 1 at 778 390"], \
            lines
        wait_until(scenario.app.overlay_shown, what="the overlay to reopen")
        scenario.display.key("Escape")
        scenario.app.wait_overlay_hidden()
    finally:
        os.remove(scenario.app.config_file)
    scenario.window.take()


def test_ctrl_alt_pause_switches_activation_off_and_on(scenario):
    emergency = ["keydown", "Control_L", "keydown", "Alt_L", "key", "Pause", "keyup", "Alt_L",
                 "keyup", "Control_L"]
    scenario.display.xdotool(*emergency)
    scenario.display.key("Shift_L")
    time.sleep(0.8)
    assert not scenario.app.overlay_shown()
    scenario.display.xdotool(*emergency)
    scenario.app.open_overlay_with_left_shift()
    lines = scenario.window.take()
    assert not any("Pause" in line for line in lines), lines
    scenario.display.key("Escape")
    scenario.app.wait_overlay_hidden()


def test_a_second_start_hands_over_and_exits_zero(scenario):
    started = time.monotonic()
    second = scenario.app.start_second_copy()
    assert second.returncode == 0, second
    assert time.monotonic() - started < 5
    assert scenario.app.process.poll() is None
    assert scenario.app.settings()[4]


def test_tray_menu_items_work(scenario):
    _, items = scenario.app.tray_items()
    assert list(items) == ["Show overlay", "Enter free cursor mode", "Open settings",
                           "separator", "Exit Zentrivo"], items
    scenario.app.click_tray_item("Show overlay")
    wait_until(scenario.app.overlay_shown, what="the overlay from the tray")
    scenario.display.key("Escape")
    scenario.app.wait_overlay_hidden()
    scenario.app.click_tray_item("Open settings")
    wait_until(lambda: scenario.app.settings()[4], what="the settings window")
    scenario.window.focus_and_raise()


def test_free_cursor_moves_smoothly_and_scrolls(scenario):
    scenario.display.move_pointer(800, 500)
    scenario.app.click_tray_item("Enter free cursor mode")
    wait_until(scenario.app.overlay_shown, what="free cursor mode")
    time.sleep(0.3)
    scenario.display.xdotool("keydown", "l")
    positions = []
    for _ in range(10):
        time.sleep(0.05)
        positions.append(scenario.display.pointer()[0])
    scenario.display.xdotool("keyup", "l")
    assert positions[-1] > 800, positions
    assert positions == sorted(positions), positions
    assert len(set(positions)) >= 4, positions  # many small steps, not one jump
    scenario.window.take()
    scenario.display.key("m")
    lines = scenario.window.wait_for_buttons(1)
    assert any(line.startswith("button press 4") for line in lines), lines
    wait_until(scenario.app.overlay_shown, what="free cursor mode after the scroll")
    scenario.display.key("Escape")
    scenario.app.wait_overlay_hidden()


def test_exit_from_the_tray_releases_a_held_button(scenario):
    scenario.display.move_pointer(100, 100)
    select(scenario, ["g", "a", "z"], ["ctrl", "shift"])
    lines = scenario.window.wait_for_buttons(1)
    assert buttons(lines) == ["button press 1 at 778 390"], lines
    scenario.app.click_tray_item("Exit Zentrivo", ends_the_program=True)
    assert scenario.app.wait_exit() == 0
    lines = scenario.window.wait_for_buttons(1)
    assert buttons(lines) == ["button release 1 at 778 390"], lines


# Where the settings page puts the shortcut field and the save button, relative to the settings
# window's top left corner (the page opens on "Activation shortcuts").
SHORTCUT_FIELD = (740, 244)
SAVE_BUTTON = (815, 407)


def test_a_combination_recorded_and_saved_in_the_settings_page_opens_the_overlay(scenario):
    display, app = scenario.display, scenario.app
    assert not os.path.exists(app.config_file)
    settings = app.window("Zentrivo Settings")
    left, top = app.settings()[:2]
    click = lambda offset: (display.move_pointer(left + offset[0], top + offset[1]),
                            display.xdotool("click", "1"))
    # The recording window was raised over it, and without a window manager a click gives no
    # focus: bring the settings window to the front and focus it, as a desktop would.
    display.xdotool("windowraise", str(settings))
    display.xdotool("windowfocus", "--sync", str(settings))
    click(SHORTCUT_FIELD)
    time.sleep(0.3)
    display.xdotool("keydown", "ctrl", "keydown", "alt", "key", "k", "keyup", "alt", "keyup",
                    "ctrl")
    time.sleep(0.3)
    click(SAVE_BUTTON)

    def saved_shortcut():
        try:
            with open(app.config_file) as file:
                return json.load(file).get("activation_shortcut")
        except (OSError, ValueError):
            return None

    wait_until(lambda: saved_shortcut() == "Ctrl+Alt+K", what="Ctrl+Alt+K in the settings file")
    scenario.window.focus_and_raise()
    display.move_pointer(500, 500)
    display.xdotool("keydown", "ctrl", "keydown", "alt", "key", "k", "keyup", "alt", "keyup",
                    "ctrl")
    wait_until(app.overlay_shown, timeout=3, what="the overlay from Ctrl+Alt+K")
    assert app.overlay() == (0, 0, 1920, 1080, True), app.overlay()
    display.key("Escape")
    app.wait_overlay_hidden()
    display.key("Shift_L")
    time.sleep(0.8)
    assert not app.overlay_shown()
    scenario.window.take()


TESTS = [
    test_start_shows_the_settings_window_and_writes_nothing,
    test_left_shift_tap_covers_the_pointers_monitor_without_taking_focus,
    test_g_a_z_moves_to_778_390_and_clicks_once,
    test_modifiers_choose_the_action,
    test_escape_closes_the_overlay_and_keys_reach_the_application_again,
    test_continuous_mode_reopens_after_the_action,
    test_ctrl_alt_pause_switches_activation_off_and_on,
    test_a_second_start_hands_over_and_exits_zero,
    test_tray_menu_items_work,
    test_free_cursor_moves_smoothly_and_scrolls,
    test_exit_from_the_tray_releases_a_held_button,
    test_a_combination_recorded_and_saved_in_the_settings_page_opens_the_overlay,
]

if __name__ == "__main__":
    sys.exit(1 if run_file(TESTS, sys.argv[1])[1] else 0)
