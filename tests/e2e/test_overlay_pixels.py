"""What the overlay shows, pixel by pixel: screenshots of the real program (the picture the page
hands over, painted by the program in its transparent window, xcompmgr blending it) at level 1,
2 and 3, after Backspace and after a restyle saved in the settings page, each compared with
Chromium's rendering of the same page state over the same background (overlay_pixels.mjs).
Wherever the page draws nothing the screen must show exactly the background, so anything an
earlier frame left behind fails the test. A second monitor of another size gets the same check
of its three levels."""

import json
import os
import subprocess
import sys
import tempfile
import time

from harness import run_file, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 1920, 1080
# The settings page's order of controls: nine section buttons, then the section's own controls;
# in "Appearance" the text size field is the second Tab stop (WebKitGTK's colour fields take
# none), two before the save button. A Tab in a freshly focused window, or after the section
# was drawn afresh, goes to the first button.
TABS_TO_APPEARANCE = 6
TABS_TO_TEXT_SIZE = 9 + 2
TABS_FROM_TEXT_SIZE_TO_SAVE = 2
RESTYLED_TEXT_SIZE = 22
# The most drawn pixels allowed to differ from Chromium's picture: text is rasterised a little
# differently by the two engines, nothing else may differ.
MOST_MISMATCHED = 0.05


def settled_screenshot(display, path, attempts=8):
    """A screenshot taken once two in a row are identical: the last change has been drawn."""
    previous = None
    for _ in range(attempts):
        time.sleep(0.4)
        display.screenshot(path)
        with open(path, "rb") as file:
            current = file.read()
        if current == previous:
            return path
        previous = current
    raise AssertionError(f"the screen kept changing while taking {os.path.basename(path)}")


def prepare_restyle(scenario):
    """Types a new text size into the settings page and leaves the focus on its save button,
    so that Return (which the overlay lets through) saves it while the overlay is shown."""
    display, settings = scenario.display, scenario.app.window("Zentrivo Settings")
    display.xdotool("windowraise", str(settings))
    display.xdotool("windowfocus", "--sync", str(settings))
    display.key(*["Tab"] * TABS_TO_APPEARANCE, "Return")
    time.sleep(0.5)
    # The section is drawn afresh: the next Tab starts again at the first control.
    display.key(*["Tab"] * TABS_TO_TEXT_SIZE)
    display.key("ctrl+a", *str(RESTYLED_TEXT_SIZE), *["Tab"] * TABS_FROM_TEXT_SIZE_TO_SAVE)


def saved_text_size(app):
    try:
        with open(app.config_file) as file:
            return json.load(file).get("text_size")
    except (OSError, ValueError):
        return None


def compare(folder, cases, width=WIDTH, height=HEIGHT, scale=1):
    job = os.path.join(folder, "job.json")
    with open(job, "w") as file:
        json.dump({"width": width, "height": height, "scale": scale, "cases": cases}, file)
    result = subprocess.run(["node", os.path.join(HERE, "overlay_pixels.mjs"), job],
                            capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        raise RuntimeError(f"overlay_pixels.mjs failed: {result.stderr.strip()}")
    return [json.loads(line) for line in result.stdout.splitlines() if line.startswith("{")]


def test_every_level_shows_exactly_what_the_page_draws(scenario):
    display, app = scenario.display, scenario.app
    folder = os.environ.get("ZENTRIVO_OVERLAY_SHOTS") or tempfile.mkdtemp(prefix="overlay-")
    os.makedirs(folder, exist_ok=True)
    shot = lambda name: os.path.join(folder, f"{name}.png")
    prepare_restyle(scenario)
    display.move_pointer(1900, 1060)
    background = settled_screenshot(display, shot("background"))

    app.open_overlay_with_left_shift()
    settled_screenshot(display, shot("level-1"))
    steps = [("level-2", "g"), ("level-3", "a"), ("back", "BackSpace"), ("level-2-again", "g")]
    for name, key in steps:
        display.key(key)
        settled_screenshot(display, shot(name))
    display.key("Return")
    wait_until(lambda: saved_text_size(app) == RESTYLED_TEXT_SIZE,
               what=f"text size {RESTYLED_TEXT_SIZE} saved from the settings page")
    # The settings page redrawn with its message shows its scroll indicator for a moment;
    # it must have faded, as it has in the background taken after the overlay closes.
    time.sleep(2.0)
    settled_screenshot(display, shot("restyled"))
    display.key("Escape")
    app.wait_overlay_hidden()
    # The settings page now says it saved: that is the background of the last picture.
    restyled_background = settled_screenshot(display, shot("background-after-save"))

    cases = [
        {"name": "level-1", "keys": []},
        {"name": "level-2", "keys": ["G"]},
        {"name": "level-3", "keys": ["G", "A"]},
        {"name": "back", "keys": ["G", "A", "Backspace"]},
        {"name": "restyled", "keys": ["G"], "updates": [{"text_size": RESTYLED_TEXT_SIZE}],
         "background": restyled_background},
    ]
    for case in cases:
        case.setdefault("background", background)
        case["shot"] = shot(case["name"])
    assert_like_the_page(folder, compare(folder, cases))


def differing_pixels(first, second):
    result = subprocess.run(["compare", "-metric", "AE", first, second, "null:"],
                            capture_output=True, text=True)
    return int(float(result.stderr.split()[0]))


def test_a_closed_overlay_leaves_no_trace_and_takes_no_clicks(scenario):
    """The window may stay mapped while the overlay is closed; nothing of it may then lie over
    the screen, show on it or catch a click."""
    display, app = scenario.display, scenario.app
    folder = tempfile.mkdtemp(prefix="overlay-closed-")
    shot = lambda name: os.path.join(folder, f"{name}.png")
    display.move_pointer(1900, 1060)
    before = settled_screenshot(display, shot("before"))
    for round_number, keys in enumerate([[], ["g"], ["g", "a"]]):
        app.open_overlay_with_left_shift()
        display.key(*keys, "Escape")
        app.wait_overlay_hidden()
        x, y, width, height, viewable = display.geometry(app.window("Zentrivo Overlay"))
        assert not (viewable and display.over_screen(x, y, width, height)), \
            f"round {round_number}: the closed overlay lies over the screen at {x}, {y}"
        after = settled_screenshot(display, shot(f"after-{round_number}"))
        differing = differing_pixels(before, after)
        assert differing == 0, f"round {round_number}: {differing} pixels differ after closing " \
            f"(pictures in {folder})"
        display.move_pointer(640, 360)
        display.xdotool("click", "1")
        lines = scenario.window.wait_for_buttons(2)
        assert [line for line in lines if line.startswith("button")] == \
            ["button press 1 at 640 360", "button release 1 at 640 360"], lines
        display.move_pointer(1900, 1060)
    assert display.focused_window() == scenario.window.id


def assert_like_the_page(folder, outcomes):
    failures = []
    for outcome in outcomes:
        allowed = int(outcome["drawn"] * MOST_MISMATCHED)
        if outcome["stray"] or outcome["mismatched"] > allowed:
            failures.append(f"{outcome['name']}: {outcome['stray']} pixels drawn where the page "
                            f"draws nothing (within {outcome['strayBox']}), "
                            f"{outcome['mismatched']} of {outcome['drawn']} drawn pixels unlike "
                            f"the page (at most {allowed})")
    assert not failures, "; ".join(failures) + f" (pictures in {folder})"


# A 1920 x 1080 monitor with a 1280 x 1024 one on its right: rows of 34.13 pixels there.
SECOND = ("right", 1920, 0, 1280, 1024)
MONITORS = [("left", 0, 0, 1920, 1080), SECOND]


def test_a_second_monitor_of_another_size_shows_what_the_page_draws(scenario):
    display, app = scenario.display, scenario.app
    folder = os.environ.get("ZENTRIVO_OVERLAY_SHOTS") or tempfile.mkdtemp(prefix="overlay-")
    folder = os.path.join(folder, "second-monitor")
    os.makedirs(folder, exist_ok=True)
    _, x, y, width, height = SECOND
    crop = f"{width}x{height}+{x}+{y}"

    def shot(name):
        path = os.path.join(folder, f"{name}.png")
        settled_screenshot(display, path)
        subprocess.run(["convert", path, "-crop", crop, "+repage", path], check=True)
        return path

    display.move_pointer(x + width - 20, y + height - 20)
    background = shot("background")
    app.open_overlay_with_left_shift()
    assert app.overlay() == (x, y, width, height, True), app.overlay()
    shots = {"level-1": shot("level-1")}
    for name, key in [("level-2", "h"), ("level-3", "semicolon")]:
        display.key(key)
        shots[name] = shot(name)
    display.key("Escape")
    cases = [
        {"name": "level-1", "keys": []},
        {"name": "level-2", "keys": ["H"]},
        {"name": "level-3", "keys": ["H", ";"]},
    ]
    for case in cases:
        case["background"] = background
        case["shot"] = shots[case["name"]]
    assert_like_the_page(folder, compare(folder, cases, width, height))


# A settings file edited by hand is loaded as it stands (the checks apply only to a save), so the
# page draws with values its settings would refuse. The program draws them at the nearest value
# the checks accept (a refused colour as its default) and keeps following the page. The program
# starts on that file.
HAND_EDITED = {"text_size": 100, "grid_opacity": 0.02, "grid_line_color": "white"}


def pixel(path, x, y):
    """The (red, green, blue) of one pixel of a screenshot."""
    text = subprocess.run(["convert", path, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                          check=True, capture_output=True, text=True).stdout
    values = text.splitlines()[1].split("(", 1)[1].split(")", 1)[0].split(",")
    return tuple(int(float(value)) for value in values[:3])


def test_settings_edited_beyond_their_checks_still_show_the_grid(scenario):
    display, app = scenario.display, scenario.app
    folder = tempfile.mkdtemp(prefix="overlay-hand-edited-")
    os.makedirs(os.path.dirname(app.config_file), exist_ok=True)
    with open(app.config_file, "w") as file:
        json.dump(HAND_EDITED, file)
    app.start()
    scenario.window.focus_and_raise()
    display.move_pointer(1900, 1060)
    app.open_overlay_with_left_shift()
    level_1 = settled_screenshot(display, os.path.join(folder, "level-1.png"))
    display.key("g")
    level_2 = settled_screenshot(display, os.path.join(folder, "level-2.png"))
    display.key("Escape")
    # At the second level the chosen column G (the fifth of ten) draws its left line in full
    # line colour: the default white, since "white" is no #RRGGBB colour.
    left_of_g = (WIDTH * 4 // 10, HEIGHT // 2)
    assert pixel(level_2, *left_of_g) == (255, 255, 255), (pixel(level_2, *left_of_g), folder)
    assert pixel(level_1, *left_of_g) != (255, 255, 255), (pixel(level_1, *left_of_g), folder)
    assert "overlay picture" not in app.output(), app.log_tail()


if __name__ == "__main__":
    build = sys.argv[1]
    results = [run_file([test_every_level_shows_exactly_what_the_page_draws,
                         test_a_closed_overlay_leaves_no_trace_and_takes_no_clicks], build),
               run_file([test_a_second_monitor_of_another_size_shows_what_the_page_draws], build,
                        size="3200x1080", monitors=MONITORS),
               run_file([test_settings_edited_beyond_their_checks_still_show_the_grid], build,
                        start=False)]
    passed, failed = (sum(counts) for counts in zip(*results))
    print(f"{passed} passed, {failed} failed", flush=True)
    sys.exit(1 if failed else 0)
