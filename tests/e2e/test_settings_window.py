"""The settings page runs only while its window is shown. Closed, the window keeps no page: the
program runs no child process at all (the overlay's logic runs inside the program), and the
page's web and network processes end within 2 s of the close button. Opened again, from the tray
or by a second start, the page loads afresh and shows what the settings file holds now."""

import json
import os
import sys
import time

from harness import program_declarations, run_file, wait_until

DEFAULTS = dict(program_declarations()["default_config"], launch_at_startup=False)

# Points of the settings page, from the settings window's top left corner: the navigation's
# "Free cursor mode" and, in that section, the acceleration's field (where the page opens, on
# "Activation shortcuts", the same point holds a line of text, not the shortcut's field).
FREE_CURSOR = (100, 289)
ACCELERATION_FIELD = (700, 312)
# How long the page's processes may take to end after the close button.
ENDED_WITHIN = 2.0


def settings_shown(app):
    return app.settings()[4]


def close_settings(app):
    app.close_settings()
    wait_until(lambda: not settings_shown(app), timeout=5, what="the settings window closed")


def wait_for_acceleration_on_the_page(display, app, expected):
    """Reads the acceleration the page shows the way a user would select it, until it is
    `expected` (a click the loading page was not ready for is lost; reading again is
    harmless)."""
    seen = []

    def read():
        settings = app.window("Zentrivo Settings")
        display.xdotool("windowraise", str(settings))
        display.xdotool("windowfocus", "--sync", str(settings))
        left, top = app.settings()[:2]
        display.move_pointer(left + FREE_CURSOR[0], top + FREE_CURSOR[1])
        display.xdotool("click", "1")
        seen.append(display.select_text_at(left + ACCELERATION_FIELD[0],
                                           top + ACCELERATION_FIELD[1]).strip())
        return seen[-1] == expected

    try:
        wait_until(read, timeout=20, what=f"the page showing the acceleration {expected}")
    except AssertionError as error:
        raise AssertionError(f"{error}; it read {seen[-3:]}") from None


def write_acceleration(app, acceleration):
    """Changes the settings file behind the program's back, as an editor may."""
    os.makedirs(os.path.dirname(app.config_file), exist_ok=True)
    with open(app.config_file, "w") as file:
        json.dump(dict(DEFAULTS, acceleration=acceleration), file, indent=2)


def ended_within(app, processes, seconds):
    """Whether every one of `processes` ended within `seconds`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not set(processes) & set(app.children()):
            return True
        time.sleep(0.02)
    return False


def test_closing_ends_the_pages_processes_and_opening_brings_the_page_back_afresh(scenario):
    display, app = scenario.display, scenario.app
    wait_for_acceleration_on_the_page(display, app, str(DEFAULTS["acceleration"]))
    close_settings(app)
    time.sleep(ENDED_WITHIN)
    closed = app.children()
    write_acceleration(app, 0.25)

    # From the tray: new processes serve the page, which reads the settings file afresh.
    app.click_tray_item("Open settings")
    wait_until(lambda: settings_shown(app), what="the settings window from the tray")
    wait_for_acceleration_on_the_page(display, app, "0.25")
    page = {pid: name for pid, name in app.children().items() if pid not in closed}
    assert "WebKitWebProces" in page.values(), page
    close_settings(app)
    assert ended_within(app, page, ENDED_WITHIN), \
        f"still running {ENDED_WITHIN} s after the close: {set(page) & set(app.children())}"
    assert app.children() == closed, (app.children(), closed)

    # A second start opens it too, with processes of its own again.
    second = app.start_second_copy()
    assert second.returncode == 0, second
    wait_until(lambda: settings_shown(app), what="the settings window from a second start")
    wait_for_acceleration_on_the_page(display, app, "0.25")
    again = {pid for pid in app.children() if pid not in closed}
    assert again and not again & set(page), (again, page)
    close_settings(app)
    assert ended_within(app, again, ENDED_WITHIN)
    # The overlay works with the page gone.
    scenario.window.focus_and_raise()
    app.open_overlay_with_left_shift()
    display.key("Escape")
    app.wait_overlay_hidden()


def test_no_child_process_runs_while_the_settings_window_is_closed(scenario):
    display, app = scenario.display, scenario.app
    assert app.children(), "the shown settings page runs in no process"
    close_settings(app)
    assert ended_within(app, list(app.children()), ENDED_WITHIN), \
        f"{ENDED_WITHIN} s after the close the program still runs {app.children()}"
    # Using the overlay starts none.
    scenario.window.focus_and_raise()
    display.move_pointer(100, 100)
    app.open_overlay_with_left_shift()
    display.key("g", "a", "z", delay=100)
    wait_until(lambda: display.pointer() == (778, 390), what="the pointer at 778 390")
    app.wait_overlay_hidden()
    time.sleep(0.5)
    assert app.children() == {}, app.children()


def test_closing_while_recording_a_shortcut_leaves_the_left_shift_tap_working(scenario):
    display, app = scenario.display, scenario.app
    settings = app.window("Zentrivo Settings")
    display.xdotool("windowraise", str(settings))
    display.xdotool("windowfocus", "--sync", str(settings))
    left, top = app.settings()[:2]
    # The shortcut field: clicked, it records, and the Left Shift tap is off meanwhile.
    display.move_pointer(left + 740, top + 244)
    display.xdotool("click", "1")
    time.sleep(0.5)
    close_settings(app)
    scenario.window.focus_and_raise()
    app.open_overlay_with_left_shift()
    display.key("Escape")
    app.wait_overlay_hidden()


TESTS = [
    test_closing_ends_the_pages_processes_and_opening_brings_the_page_back_afresh,
    test_no_child_process_runs_while_the_settings_window_is_closed,
    test_closing_while_recording_a_shortcut_leaves_the_left_shift_tap_working,
]

if __name__ == "__main__":
    sys.exit(1 if run_file(TESTS, sys.argv[1])[1] else 0)
