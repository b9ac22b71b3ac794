"""The settings window's page, measured the way a user meets it: the window closed with its close
button (the WM_DELETE_WINDOW a window manager sends), how soon the page's WebKit processes end
after that, and how soon the page is on the screen again when the window is opened from the tray
menu or by starting the program a second time.

"On the screen" is judged from the X server's own pixels: a band across the window (the sidebar,
the section's heading and its first card) read with XGetImage in a loop, until it is the picture
the page settles at. That picture is taken once, from a first opening left to settle.
"""

import subprocess
import time

from harness import request_close, wait_until

# The band of the window that is compared, from its top left corner: (x, y, width, height).
BAND = (0, 60, 960, 320)
# How long a closing is watched for processes that end.
ENDING_WATCH = 5.0
TITLE = "Zentrivo Settings"


class SettingsWindowBench:
    def __init__(self, app, probe, children):
        """`children()` answers the set of the program's child processes (its WebKit
        processes)."""
        self.app = app
        self.probe = probe
        self.children = children
        self.window = app.window(TITLE)
        self.settled = None
        self.closed_children = None
        # The tray's bus name and the item's id are looked up once: a panel knows them too.
        self.tray_name, items = app.tray_items()
        self.tray_item = items["Open settings"]

    def shown(self):
        return self.probe.window_state(self.window)[4]

    def band(self):
        x, y = self.probe.window_state(self.window)[:2]
        left, top, width, height = BAND
        return self.probe.region(x + left, y + top, width, height)

    def close(self):
        """Closes the window; answers the seconds from the close button until the last of the
        processes that ended with it had ended (0 when none ended)."""
        before = self.children()
        sent = time.perf_counter()
        request_close(self.app.display.env["DISPLAY"], self.window)
        last_end = sent
        remaining = set(before)
        while time.perf_counter() - sent < ENDING_WATCH:
            now = self.children()
            if remaining - now:
                last_end = time.perf_counter()
                remaining &= now
            if self.closed_children is not None and now == self.closed_children:
                break
            time.sleep(0.005)
        if self.shown():
            raise RuntimeError("the settings window did not close")
        self.closed_children = self.children()
        return last_end - sent

    def open_from_tray(self):
        subprocess.run(["gdbus", "call", "--session", "--dest", self.tray_name, "--object-path",
                        self.app.MENU_PATH, "--method", "com.canonical.dbusmenu.Event", "--",
                        str(self.tray_item), "clicked", "<int32 0>", "0"], env=self.app.env,
                       check=True, capture_output=True, timeout=20)

    def open_by_second_start(self):
        subprocess.run([self.app.program], env=self.app.env, check=True, capture_output=True,
                       timeout=20)

    def settle(self, open_window):
        """A first opening, left until the band stays unchanged for 1.5 s: the page's picture."""
        open_window()
        wait_until(self.shown, timeout=10, what="the settings window shown")
        last, since = self.band(), time.perf_counter()
        deadline = since + 30
        while time.perf_counter() - since < 1.5:
            if time.perf_counter() > deadline:
                raise RuntimeError("the settings page never settled")
            time.sleep(0.05)
            band = self.band()
            if band != last:
                last, since = band, time.perf_counter()
        self.settled = last

    def time_opening(self, open_window, timeout=10.0):
        """Seconds from asking for the window until its page's picture is on the screen."""
        sent = time.perf_counter()
        open_window()
        while time.perf_counter() - sent < timeout:
            if self.shown() and self.band() == self.settled:
                return time.perf_counter() - sent
        raise RuntimeError(f"the settings page was not on the screen {timeout} s after opening")


def measure_openings(bench, memory, tray_runs, second_start_runs):
    """Openings from the tray and by a second start, each closed again, the window closed to
    begin with; answers the times and a memory reading (`memory()`) taken with the page shown."""
    bench.settle(bench.open_from_tray)
    results = {"ended": [bench.close()], "tray": [], "second start": []}
    for name, opening, runs in (("tray", bench.open_from_tray, tray_runs),
                                ("second start", bench.open_by_second_start, second_start_runs)):
        for _ in range(runs):
            time.sleep(0.5)
            results[name].append(bench.time_opening(opening))
            time.sleep(0.5)
            results["ended"].append(bench.close())
    # One more opening for the memory with the page shown, once it has settled.
    bench.open_from_tray()
    wait_until(lambda: bench.shown() and bench.band() == bench.settled, timeout=20,
               what="the settings page on the screen")
    time.sleep(2.0)
    results["memory_open"] = memory()
    results["ended"].append(bench.close())
    return results
