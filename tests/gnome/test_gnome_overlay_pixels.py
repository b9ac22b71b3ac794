"""What the overlay shows on GNOME, pixel by pixel: screenshots through the shell's own
screenshot interface (test-only unsafe mode) of the program's picture over the fullscreen
witness, at levels 1, 2 and 3, each compared with Chromium's rendering of the same page state
over the same background (tests/e2e/overlay_pixels.mjs, as on X11 and sway). Wherever the page
draws nothing the screen must show exactly the witness. Set ZENTRIVO_OVERLAY_SHOTS to a folder
to keep the pictures."""

import importlib.util
import os
import shutil
import struct
import sys
import tempfile
import time

from gnome_harness import GnomeDesktop, with_gnome_program
from headless_sway import wait_until
from wayland_harness import build_dir_from_arguments, run_file

BUILD = build_dir_from_arguments(sys.argv)
STEPS = [("level-1", None, []), ("level-2", "g", ["G"]), ("level-3", "a", ["G", "A"])]


def x11_pixel_test():
    """The X11 pixel test's comparison with Chromium, loaded by path (the Wayland test's file
    has the same name)."""
    e2e = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e")
    sys.path.insert(0, e2e)
    spec = importlib.util.spec_from_file_location("x11_overlay_pixels",
                                                  os.path.join(e2e, "test_overlay_pixels.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


X11_PIXEL_TEST = x11_pixel_test()


def png_pixels(data):
    """The compressed pixels of a PNG (its IDAT chunks): the shell's screenshots also carry the
    time they were taken, so two pictures of the same screen differ as files."""
    pixels, position = [], 8
    while position < len(data):
        length = struct.unpack(">I", data[position:position + 4])[0]
        kind = data[position + 4:position + 8]
        if kind == b"IDAT":
            pixels.append(data[position + 8:position + 8 + length])
        position += 12 + length
    return b"".join(pixels)


def settled_shot(shell, path, attempts=8):
    """A screenshot taken once two in a row show the same pixels."""
    scratch = shell.shared_folder("shot")
    previous = None
    for attempt in range(attempts):
        time.sleep(0.4)
        taken = shell.screenshot(os.path.join(scratch, f"{attempt}.png"))
        with open(taken, "rb") as file:
            current = png_pixels(file.read())
        if current == previous:
            shutil.copyfile(taken, path)
            return path
        previous = current
    raise AssertionError(f"the screen kept changing while taking {os.path.basename(path)}")


@with_gnome_program
def test_levels_1_to_3_show_exactly_what_the_page_draws(desktop, program):
    shell = desktop.shell
    folder = os.environ.get("ZENTRIVO_OVERLAY_SHOTS") or tempfile.mkdtemp(prefix="overlay-gnome-")
    os.makedirs(folder, exist_ok=True)
    background = settled_shot(shell, os.path.join(folder, "background.png"))
    desktop.open_overlay()
    cases = []
    for name, key, page_keys in STEPS:
        if key:
            desktop.type(key)
        shot = settled_shot(shell, os.path.join(folder, f"{name}.png"))
        cases.append({"name": f"GNOME {name}", "keys": page_keys, "shot": shot,
                      "background": background})
    desktop.type("Escape")
    wait_until(lambda: not desktop.modal(), timeout=5, what="Escape to close the overlay")
    X11_PIXEL_TEST.assert_like_the_page(folder, X11_PIXEL_TEST.compare(folder, cases, 1920,
                                                                       1080, 1))


if __name__ == "__main__":
    _, failed = run_file([test_levels_1_to_3_show_exactly_what_the_page_draws], BUILD,
                         make_desktop=lambda: GnomeDesktop(BUILD))
    sys.exit(1 if failed else 0)
