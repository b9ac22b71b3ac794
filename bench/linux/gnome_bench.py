"""Tap to overlay on screen under GNOME on Wayland (headless gnome-shell 43 with Zentrivo's
extension, tests/gnome), with X11's figure for the same measure from bench.py in the same run.

GNOME: the clock is the shell's. The tap is typed by a virtual keyboard of the shell's seat; the
time its Left Shift release is handed to the seat starts the clock, and the end of the first
frame the shell paints with the overlay shown and holding the program's picture stops it (the
stage's after-paint). The shell keeps the last picture while the overlay is hidden, and the
program sends a new one whenever what it shows changes, so a showing that needs no new picture
is on screen with its first frame. X11: bench.py's measure, the key through
XTEST until XGetImage sees the overlay drawn.

Usage: gnome_bench.py <build-dir> [--runs 20]
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "..", "tests", "gnome"),
                os.path.join(HERE, "..", "..", "tests", "wayland")]
from gnome_harness import GnomeDesktop, GnomeProgram  # noqa: E402
from headless_sway import wait_until  # noqa: E402

import bench  # noqa: E402

# Marks, in the shell, when the tap's release went in and when the overlay was first painted
# with a picture after it.
INSTRUMENT = """(() => {
  const b = imports.ui.main.extensionManager.lookup('zentrivo@zentrivo.app').stateObj._bridge;
  const G = imports.gi.GLib;
  const mark = global.__zbench = {painted: 0};
  const hide = b.HideAsync.bind(b);
  b.HideAsync = (parameters, invocation) => { hide(parameters, invocation); mark.painted = 0; };
  global.stage.connect('after-paint', () => {
    const o = b._overlay;
    if (mark.painted === 0 && o !== null && o.visible && o.content !== null)
      mark.painted = G.get_monotonic_time();
  });
  return 1;
})()"""

TAP = """(() => {
  const C = imports.gi.Clutter; const G = imports.gi.GLib; const k = global.__zk;
  k.notify_key(G.get_monotonic_time(), 42, C.KeyState.PRESSED);
  G.timeout_add(G.PRIORITY_HIGH, 30, () => {
    global.__zbench.released = G.get_monotonic_time();
    k.notify_key(global.__zbench.released, 42, C.KeyState.RELEASED);
    return G.SOURCE_REMOVE; });
  return 1;
})()"""


def gnome_latencies(build, runs):
    desktop = GnomeDesktop(build)
    try:
        program = GnomeProgram(desktop)
        try:
            desktop.shell.eval(INSTRUMENT)
            # The first showing paints the grid for the first time: it is measured apart.
            times = []
            for run in range(runs + 1):
                desktop.shell.eval(TAP)
                wait_until(lambda: desktop.shell.eval("global.__zbench.painted") != "0",
                           timeout=30, what="the overlay painted: "
                           + desktop.shell.eval("JSON.stringify(global.__zbench)")
                           + f" {desktop.overlay()}")
                released = int(desktop.shell.eval("global.__zbench.released"))
                painted = int(desktop.shell.eval("global.__zbench.painted"))
                times.append((painted - released) / 1e6)
                desktop.type("Escape")
                wait_until(lambda: not desktop.modal(), timeout=5, what="the overlay closed")
                time.sleep(0.3)
            return times[0], times[1:]
        finally:
            program.stop()
    finally:
        desktop.close()


def x11_latencies(build, runs):
    options = argparse.Namespace(runs=runs)
    display = bench.VirtualDisplay()
    window = bench.TimedTestWindow(display, os.path.join(build, "tests/e2e/zentrivo-test-window"))
    probe = bench.XProbe(display.env["DISPLAY"])
    subject = bench.ZentrivoSubject(display, build)
    try:
        window.focus_and_raise()
        bench.start_to_ready(subject, probe)
        time.sleep(2.0)
        window.focus_and_raise()
        return bench.activation_latencies(subject, probe, options.runs)
    finally:
        subject.stop()
        window.stop()
        display.stop()


def main():
    if "BENCH_SESSION_BUS" not in os.environ:
        os.environ["BENCH_SESSION_BUS"] = "1"
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable,
                                       os.path.abspath(__file__)] + sys.argv[1:])
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=20)
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    start_load = os.getloadavg()
    first, gnome = gnome_latencies(build, options.runs)
    x11 = x11_latencies(build, options.runs)
    print(f"Load average (1, 5, 15 min) at the start: {start_load[0]:.2f}, {start_load[1]:.2f}, "
          f"{start_load[2]:.2f}; at the end: "
          + ", ".join(f"{value:.2f}" for value in os.getloadavg()))
    print()
    print(f"| tap to overlay on screen ({options.runs} taps) | Zentrivo on X11 | "
          "Zentrivo on GNOME |")
    print("|---|---|---|")
    print(f"| median / p95 | {bench.spread(x11)} | {bench.spread(gnome)} |")
    print(f"| first showing after start (GNOME) | | {first * 1000:.2f} ms |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
