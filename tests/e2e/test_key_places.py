"""The grid's keys are places on the keyboard and their labels the user's layout: the real
program under Xvfb while the layout changes under it (setxkbmap us, fr, de, and a switch of the
active group). Keys are sent by keycode, as a keyboard sends them, so the test is about places:
the keys at the places of G, A and Z land on G A Z's point whatever they type, and the key at the
place of "/" (a shifted character on fr and de) picks the "/" sub-cell as a left click. Under fr,
screenshots of the three levels are compared with Chromium's rendering of the page with the same
labels."""

import ctypes
import ctypes.util
import os
import sys
import tempfile
import time

from harness import run, run_file, wait_until
from test_overlay_pixels import assert_like_the_page, compare, settled_screenshot

# X keycodes (evdev + 8) of the places of G, A, Z and "/" on a PC keyboard, and of Left Shift.
PLACE_G, PLACE_A, PLACE_Z, PLACE_SLASH = 42, 38, 52, 61
LEFT_SHIFT, ESCAPE = 50, 9
TARGETS = "QWERTYUIOPASDFGHJKL;ZXCVBNM,./"
FRENCH = "AZERTYUIOPQSDFGHJKLMWXCVBN,;:!"
GERMAN = "QWERTZUIOPASDFGHJKLÖYXCVBNM,.-"


class XKeyboard:
    """Keys by keycode through XTest, and XKB's group lock, on a connection of the test's own."""

    def __init__(self, display_name):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for function in (self.x11.XSync, self.x11.XkbLockGroup, self.xtst.XTestFakeKeyEvent,
                         self.x11.XCloseDisplay):
            function.argtypes = None
        self.display = ctypes.c_void_p(self.x11.XOpenDisplay(display_name.encode()))
        if not self.display:
            raise RuntimeError(f"cannot open {display_name}")

    def tap(self, *keycodes, delay=0.1):
        """Each key pressed and released, 100 ms apart as a person types."""
        for keycode in keycodes:
            for down in (True, False):
                self.xtst.XTestFakeKeyEvent(self.display, ctypes.c_uint(keycode),
                                            ctypes.c_int(down), ctypes.c_ulong(0))
                self.x11.XSync(self.display, ctypes.c_int(0))
                time.sleep(0.02)
            time.sleep(delay)

    def lock_group(self, group):
        # XkbUseCoreKbd is 0x100.
        self.x11.XkbLockGroup(self.display, ctypes.c_uint(0x100), ctypes.c_uint(group))
        self.x11.XSync(self.display, ctypes.c_int(0))

    def close(self):
        self.x11.XCloseDisplay(self.display)


def set_layout(scenario, layout):
    run("setxkbmap", "-rules", "evdev", "-model", "pc105", "-layout", layout,
        env=scenario.display.env)
    # The program reads the new keymap once the burst of XKB events is over.
    time.sleep(0.5)


def buttons(lines):
    return [line for line in lines if line.startswith("button")]


def open_overlay(scenario, keyboard):
    """A Left Shift tap by keycode: xdotool would switch the active group to the first one for
    the length of its key, and the overlay would open with that group's labels."""
    keyboard.tap(LEFT_SHIFT)
    wait_until(scenario.app.overlay_shown, timeout=3, what="the overlay to open")


def select_by_place(scenario, keyboard, *keycodes):
    scenario.display.move_pointer(100, 100)
    open_overlay(scenario, keyboard)
    keyboard.tap(*keycodes)


def test_the_same_places_land_on_the_same_point_under_us_fr_and_de(scenario):
    keyboard = XKeyboard(scenario.display.env["DISPLAY"])
    try:
        for layout in ("us", "fr", "de"):
            set_layout(scenario, layout)
            scenario.window.take()
            # G A Z: the keys typing g a z on us, g q w on fr, g a y on de.
            select_by_place(scenario, keyboard, PLACE_G, PLACE_A, PLACE_Z)
            wait_until(lambda: scenario.display.pointer() == (778, 390),
                       what=f"the pointer at 778 390 under {layout}")
            lines = scenario.window.wait_for_buttons(2)
            assert buttons(lines) == ["button press 1 at 778 390",
                                      "button release 1 at 778 390"], (layout, lines)
            # Only the tap that opened the overlay reaches the application, none of the three.
            typed = [line for line in lines if line.startswith("key press")]
            assert typed == ["key press Shift_L"], (layout, lines)
            scenario.app.wait_overlay_hidden()
            # The place of "/" ("!" on fr, "-" on de, both without Shift): the "/" sub-cell of
            # G A, a left click.
            select_by_place(scenario, keyboard, PLACE_G, PLACE_A, PLACE_SLASH)
            wait_until(lambda: scenario.display.pointer() == (950, 390),
                       what=f"the pointer at 950 390 under {layout}")
            lines = scenario.window.wait_for_buttons(2)
            assert buttons(lines) == ["button press 1 at 950 390",
                                      "button release 1 at 950 390"], (layout, lines)
            scenario.app.wait_overlay_hidden()
    finally:
        keyboard.close()


def labels_of(text):
    return dict(zip(TARGETS, text))


def assert_shows_the_labels(folder, cases):
    """Each shot is what the page draws with the case's labels, and not what it draws with a US
    layout's: the pixel comparison tolerates small differences of text, so on its own it could
    let a few wrong letters through; where the two pictures of the page differ, the shot must be
    nearer the one with the case's labels at clearly more than half of the pixels (the engines
    draw text a little apart, so a right shot is nearer at about 70 %, a wrong one at about 25 %).
    """
    for case in cases:
        case["versus"] = {"labels": None}
    outcomes = compare(folder, cases)
    assert_like_the_page(folder, outcomes)
    for outcome in outcomes:
        decisive, closer = outcome["versus"]["decisive"], outcome["versus"]["closer"]
        print(f"  {outcome['name']}: nearer the page with these labels than with a US layout's "
              f"at {closer} of the {decisive} pixels where the two differ", flush=True)
        assert decisive >= 50 and closer > 0.6 * decisive, outcome


def shots_of_three_levels(scenario, keyboard, folder, prefix):
    display, app = scenario.display, scenario.app
    shot = lambda name: os.path.join(folder, f"{prefix}{name}.png")
    display.move_pointer(1900, 1060)
    background = settled_screenshot(display, shot("background"))
    open_overlay(scenario, keyboard)
    settled_screenshot(display, shot("level-1"))
    keyboard.tap(PLACE_G)
    settled_screenshot(display, shot("level-2"))
    keyboard.tap(PLACE_A)
    settled_screenshot(display, shot("level-3"))
    keyboard.tap(ESCAPE)
    app.wait_overlay_hidden()
    return background, shot


def test_under_fr_every_level_shows_the_french_labels_as_the_page_draws_them(scenario):
    folder = os.environ.get("ZENTRIVO_OVERLAY_SHOTS") or tempfile.mkdtemp(prefix="key-labels-")
    os.makedirs(folder, exist_ok=True)
    keyboard = XKeyboard(scenario.display.env["DISPLAY"])
    try:
        set_layout(scenario, "fr")
        background, shot = shots_of_three_levels(scenario, keyboard, folder, "fr-")
    finally:
        keyboard.close()
    cases = [
        {"name": "fr-level-1", "keys": []},
        {"name": "fr-level-2", "keys": ["G"]},
        {"name": "fr-level-3", "keys": ["G", "A"]},
    ]
    for case in cases:
        case.update(background=background, shot=shot(case["name"][3:]),
                    labels=labels_of(FRENCH))
    assert_shows_the_labels(folder, cases)


def test_a_switch_of_the_active_group_relabels_the_next_opening(scenario):
    folder = os.environ.get("ZENTRIVO_OVERLAY_SHOTS") or tempfile.mkdtemp(prefix="key-labels-")
    os.makedirs(folder, exist_ok=True)
    keyboard = XKeyboard(scenario.display.env["DISPLAY"])
    try:
        # Two layouts at once, as a panel's switcher sets them up; the second picked later.
        set_layout(scenario, "us,de")
        keyboard.lock_group(1)
        time.sleep(0.5)
        background, shot = shots_of_three_levels(scenario, keyboard, folder, "de-group-")
    finally:
        keyboard.close()
    cases = [{"name": "de-group-level-3", "keys": ["G", "A"], "background": background,
              "shot": shot("level-3"), "labels": labels_of(GERMAN)}]
    assert_shows_the_labels(folder, cases)


if __name__ == "__main__":
    passed, failed = run_file([
        test_the_same_places_land_on_the_same_point_under_us_fr_and_de,
        test_under_fr_every_level_shows_the_french_labels_as_the_page_draws_them,
        test_a_switch_of_the_active_group_relabels_the_next_opening,
    ], sys.argv[1])
    sys.exit(1 if failed else 0)
