"""What the overlay shows under headless sway, pixel by pixel: grim's screenshots of the real
program's layer surface over the witness, at levels 1, 2 and 3 and after Backspace on the scale 1
output, and at levels 1, 2 and 3 on the scale 2 output, reached with an arrow, each compared with Chromium's rendering of the same page state over the same background
(tests/e2e/overlay_pixels.mjs, as on X11). Wherever the page draws nothing the screen must show
exactly the witness, so anything an earlier frame left behind fails the test."""

import importlib.util
import os
import shutil
import sys
import tempfile
import time

from wayland_harness import build_dir_from_arguments, run_file
from zentrivo_session import with_program


def x11_pixel_test():
    """The X11 pixel test's comparison with Chromium, which this test shares (loaded by path:
    the two files have the same name)."""
    e2e = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e")
    sys.path.insert(0, e2e)
    spec = importlib.util.spec_from_file_location("x11_overlay_pixels",
                                                  os.path.join(e2e, "test_overlay_pixels.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


X11_PIXEL_TEST = x11_pixel_test()

BUILD = build_dir_from_arguments(sys.argv)

# (output, the arrows that bring the overlay there from the output it opens on (the focused one:
# the witness's, or with arrows the empty scale 1 output), its physical size and scale, [(shot,
# key typed before it, the page's keys for that state)]). At scale 2 the page is laid out at
# half the physical size and drawn with two pixels to its one, as a browser would show it. There
# the third level's small grid is lower than its labels need, so its rows run past the precision
# cell's bottom edge, as they do in the browser.
OUTPUTS = [
    ("HEADLESS-1", (), (1920, 1080), 1,
     [("level-1", None, []), ("level-2", "g", ["G"]), ("level-3", "a", ["G", "A"]),
      ("back", "BackSpace", ["G", "A", "Backspace"])]),
    ("HEADLESS-2", ("Right",), (2560, 1440), 2,
     [("level-1", None, []), ("level-2", "h", ["H"]), ("level-3", "semicolon", ["H", ";"])]),
]


def settled_shot(sway, output, path, attempts=8):
    """A screenshot of one output taken once two in a row are identical."""
    scratch = sway.shared_folder("shot")
    previous = None
    for attempt in range(attempts):
        time.sleep(0.4)
        taken = os.path.join(scratch, f"{attempt}.png")
        sway.screenshot(taken, output)
        with open(taken, "rb") as file:
            current = file.read()
        if current == previous:
            shutil.copyfile(taken, path)
            return path
        previous = current
    raise AssertionError(f"the screen kept changing while taking {os.path.basename(path)}")


@with_program
def test_every_level_on_both_outputs_shows_exactly_what_the_page_draws(desktop, program):
    sway, keyboard, witness = desktop.sway, desktop.keyboard, desktop.witness
    folder = os.environ.get("ZENTRIVO_OVERLAY_SHOTS") or tempfile.mkdtemp(prefix="overlay-wl-")
    failures = []
    for output, arrows, (width, height), scale, steps in OUTPUTS:
        outdir = os.path.join(folder, output)
        os.makedirs(outdir, exist_ok=True)
        # The witness covers the output under the overlay: a plain, known background.
        witness.place(output)
        background = settled_shot(sway, output, os.path.join(outdir, "background.png"))
        if arrows:
            # Opened on the other output and moved here: the picture must follow the page after
            # the move too. The witness has no keyboard to lose there, so the opening is waited.
            sway.focus_output("HEADLESS-1")
            keyboard.type("Shift_L", "sleep:1000", *arrows, "sleep:600")
        else:
            keyboard.type("Shift_L")
            witness.wait_for(lambda event: event.text == "keyboard leave", what="the overlay")
        cases = []
        for name, key, page_keys in steps:
            if key:
                keyboard.type(key)
            shot = settled_shot(sway, output, os.path.join(outdir, f"{name}.png"))
            cases.append({"name": f"{output} {name}", "keys": page_keys, "shot": shot,
                          "background": background})
        keyboard.type("Escape")
        if not arrows:
            witness.wait_for(lambda event: event.text == "keyboard enter",
                             what="the keyboard back")
        try:
            X11_PIXEL_TEST.assert_like_the_page(
                outdir, X11_PIXEL_TEST.compare(outdir, cases, width, height, scale))
        except AssertionError as error:
            failures.append(str(error))
    assert not failures, "; ".join(failures)


if __name__ == "__main__":
    _, failed = run_file([test_every_level_on_both_outputs_shows_exactly_what_the_page_draws],
                         BUILD)
    sys.exit(1 if failed else 0)
