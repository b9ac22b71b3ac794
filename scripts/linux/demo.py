"""Shows Zentrivo working on a virtual display through its real paths: a Left Shift tap and
three keys typed into the X server, screenshots of the settings window and of the overlay at
each level, where the pointer went and which click arrived. Then leaves it running until
interrupted. Usage: demo.py <build-dir> <screenshot-folder>"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))
from harness import Scenario, run, wait_until  # noqa: E402


def wait_for_settings_page(display, app, timeout=30):
    """Until its web process has drawn the page, the settings window shows only its paper
    colour; on a busy machine that takes longer than the program's start."""
    x, y, width, height, _ = app.settings()

    def drawn():
        colours = run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                      "-format", "%k", "info:", env=display.env)
        return int(colours) > 1

    wait_until(drawn, timeout=timeout, interval=0.5, what="the settings page drawn")
    # The paper picture arrives after the first frame.
    time.sleep(1.0)


def main(build, folder):
    os.makedirs(folder, exist_ok=True)
    # Started by hand so that the settings window is pictured before the recording window,
    # which takes the keys and clicks, is raised over it.
    scenario = Scenario(build, start=False)
    display, app, window = scenario.display, scenario.app, scenario.window
    try:
        app.start()
        print(f"Zentrivo runs on the virtual display {display.env['DISPLAY']} "
              f"(settings and autostart in {app.home})")
        shot = lambda name: display.screenshot(os.path.join(folder, name))
        wait_for_settings_page(display, app)
        shot("1-settings-window.png")
        window.focus_and_raise()
        display.move_pointer(300, 300)
        display.key("Shift_L")
        wait_until(app.overlay_shown, timeout=3, what="the overlay")
        time.sleep(0.4)
        shot("2-overlay-level-1.png")
        display.key("g")
        time.sleep(0.4)
        shot("3-overlay-level-2-region-G.png")
        display.key("a")
        time.sleep(0.4)
        shot("4-overlay-level-3-target-A.png")
        display.key("z")
        lines = window.wait_for_buttons(2)
        print(f"Keys sent: Left Shift tap, G, A, Z; the pointer is now at {display.pointer()}")
        for line in lines:
            if line.startswith("button"):
                print(f"The test window received: {line}")
        print(f"Screenshots saved in {folder}")
        print("Zentrivo keeps running; press Ctrl+C to end it.")
        signal.sigwait({signal.SIGINT, signal.SIGTERM})
    finally:
        scenario.close()


if __name__ == "__main__":
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT, signal.SIGTERM})
    main(sys.argv[1], sys.argv[2])
