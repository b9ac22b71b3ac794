"""Measures the real Linux program (and keynav beside it, where the measure applies) on a fresh
Xvfb with xcompmgr, the same way the end-to-end tests drive it: keys go in through XTEST, the
pointer and the screen are read back from the X server. Prints one table.

Usage: bench.py <build-dir> [--idle-seconds 60] [--runs 30] [--level-runs 20] [--no-keynav]
                [--settings-runs 10] [--second-start-runs 5] [--sway]

With --sway the program is measured once more under headless sway (sway_bench.py), and a second
table sets those figures beside the X11 ones of the same run.

Every key is injected with XTestFakeKeyEvent followed by XSync; the clock starts just before
the key is sent. Times come from time.perf_counter(). Polling goes
through one direct Xlib connection (xprobe.py), so each look costs one round trip (about
0.1 ms here), not a helper process.
"""

import argparse
import collections
import os
import queue
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))
from harness import VirtualDisplay, Zentrivo, wait_until  # noqa: E402
from settings_window_bench import SettingsWindowBench, measure_openings  # noqa: E402
from xprobe import XProbe  # noqa: E402

# A small region that both programs draw over when they open: on the vertical middle line of
# keynav's first grid, above the settings window (so that window's own drawing at start-up is
# not taken for the overlay).
REGION = (956, 96, 8, 8)
SELECTION_TARGET = (778, 390)  # where G, A, Z lands on 1920 x 1080
SELECTIONS = 100  # made before the memory is measured again, half at each pace (--selections)


class TimedTestWindow:
    """The recording window of the end-to-end tests, with the arrival time of every line."""

    def __init__(self, display, program):
        self.process = subprocess.Popen([program], env=display.env, stdout=subprocess.PIPE,
                                        text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.id = int(self.lines.get(timeout=10)[1].split()[1])
        self.display = display

    def _read(self):
        for line in self.process.stdout:
            self.lines.put((time.perf_counter(), line.strip()))

    def focus_and_raise(self):
        self.display.xdotool("windowraise", str(self.id))
        self.display.xdotool("windowfocus", "--sync", str(self.id))

    def first_button_press_after(self, started, timeout=3.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                stamp, line = self.lines.get(timeout=0.1)
            except queue.Empty:
                continue
            if stamp >= started and line.startswith("button press"):
                return stamp
        return None

    def drain(self):
        while not self.lines.empty():
            self.lines.get_nowait()

    def stop(self):
        self.process.kill()
        self.process.wait()


# ---------------------------------------------------------------- the two programs under test


class ZentrivoSubject:
    name = "Zentrivo"

    def __init__(self, display, build):
        self.display = display
        self.app = Zentrivo(display, os.path.join(build, "src/platform/linux/zentrivo"))

    def launch(self):
        self.app.log = open(os.path.join(self.app.home, "zentrivo.log"), "w")
        self.app.process = subprocess.Popen([self.app.program], env=self.app.env,
                                            stdout=self.app.log, stderr=subprocess.STDOUT)
        return self.app.process

    activation = (("Shift_L",),)
    selection = (("g",), ("a",))
    final = ("z",)
    # The level changes timed on their own, with the key that makes each.
    levels = (("level 1 to 2", ("g",)), ("level 2 to 3", ("a",)),
              ("level 3 to 1 (Backspace)", ("BackSpace",)))

    def close_overlay(self, probe):
        probe.tap("Escape")

    def pids(self):
        return process_tree(self.app.process.pid)

    def settings_window(self, probe):
        return SettingsWindowBench(self.app, probe, lambda: set(self.pids()[1:]))

    def stop(self):
        self.app.stop()


class KeynavSubject:
    name = "keynav"
    # keynav's own defaults, written out so that no user file changes them.
    CONFIG = "clear\nctrl+semicolon start\nEscape end\nh cut-left\nj cut-down\nk cut-up\n" \
             "l cut-right\nspace warp,click 1,end\nsemicolon warp,end\n"

    def __init__(self, display):
        self.display = display
        self.home = tempfile.mkdtemp(prefix="keynav-bench-")
        with open(os.path.join(self.home, ".keynavrc"), "w") as file:
            file.write(self.CONFIG)
        self.process = None

    def launch(self):
        self.process = subprocess.Popen(["keynav"], env=dict(self.display.env, HOME=self.home),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return self.process

    activation = (("Control_L", "semicolon"),)
    # Left half, then its lower half: the final key warps to its middle (480, 810) and clicks.
    selection = (("h",), ("j",))
    final = ("space",)
    levels = (("level 1 to 2", ("h",)), ("level 2 to 3", ("j",)))

    def close_overlay(self, probe):
        probe.tap("Escape")

    def pids(self):
        return process_tree(self.process.pid)

    def settings_window(self, probe):
        return None  # keynav has no window of its own but its grid

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        shutil.rmtree(self.home, ignore_errors=True)


# ---------------------------------------------------------------------------- measurements


def process_tree(root):
    """The process and all its descendants (WebKit's web and network processes among them)."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as file:
                parent = int(file.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, pending = [], [root]
    while pending:
        pid = pending.pop()
        found.append(pid)
        pending.extend(children.get(pid, []))
    return found


def memory_mb(pids):
    """(RSS, PSS) in MB summed over the processes, from smaps_rollup."""
    rss = pss = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as file:
                for line in file:
                    if line.startswith("Rss:"):
                        rss += int(line.split()[1])
                    elif line.startswith("Pss:"):
                        pss += int(line.split()[1])
        except OSError:
            continue
    return rss / 1024, pss / 1024


def webkit_sharers(pids):
    """How many processes outside `pids` map WebKit's library: each one takes a share of its
    pages, so the PSS of ours falls while they run (another program's web view, another test)."""
    ours = set(pids)
    count = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in ours:
            continue
        try:
            with open(f"/proc/{entry}/maps") as maps:
                count += "libwebkit2gtk" in maps.read()
        except OSError:
            continue
    return count


def resident_frames(pid):
    """The physical frame of every resident page of the process (root only: without the
    capability the kernel reports frame 0, and the answer is empty)."""
    frames, ranges = [], []
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            fields = line.split()
            if "-" in fields[0] and not fields[0].endswith(":"):
                start, end = (int(value, 16) for value in fields[0].split("-"))
            elif fields[0] == "Rss:" and int(fields[1]) > 0:
                # Only what is resident: WebKit reserves gigabytes it never touches.
                ranges.append((start, end))
    with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
        for start, end in ranges:
            try:
                pagemap.seek(start // 4096 * 8)
                entries = pagemap.read((end - start) // 4096 * 8)
            except (OSError, OverflowError):
                continue
            for (entry,) in struct.iter_unpack("<Q", entries):
                if entry >> 63 and entry & FRAME_MASK:
                    frames.append(entry & FRAME_MASK)
    return frames


FRAME_MASK = (1 << 55) - 1


def group_pss_mb(pids):
    """PSS as if no process outside `pids` mapped any of their pages: what no other program on
    the machine can move (an upper bound of a quiet machine's reading, where the X server and
    the desktop share a few libraries). None without the rights to read physical frames."""
    per_process = []
    for pid in pids:
        try:
            per_process.append(resident_frames(pid))
        except OSError:
            continue
    counts = collections.Counter(frame for frames in per_process for frame in set(frames))
    if not counts:
        return None
    return sum(1 / counts[frame] for frames in per_process for frame in frames) * 4 / 1024


def memory_detail(pids, with_group_pss=True):
    """What a PSS reading needs beside it: PSS per process (by name), the private dirty memory
    (written by these processes alone, so no other process can move it), `webkit_sharers` and
    `group_pss_mb` (which reads every resident page's frame: skipped for frequent samples)."""
    per_process, dirty = {}, 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/comm") as comm:
                name = comm.read().strip()
            with open(f"/proc/{pid}/smaps_rollup") as file:
                fields = dict(line.split()[:2] for line in file if line.split()[0].endswith(":"))
        except OSError:
            continue
        per_process[name] = per_process.get(name, 0) + int(fields["Pss:"]) / 1024
        dirty += int(fields["Private_Dirty:"])
    return (per_process, dirty / 1024, webkit_sharers(pids),
            group_pss_mb(pids) if with_group_pss else None)


def memory_rows(label, detail):
    per_process, dirty, sharers, group_pss = detail
    order = ("zentrivo", "WebKitWebProces", "WebKitNetworkPr", "keynav")
    return [(f"PSS {label}, per process (program / web / network)",
             " / ".join(f"{per_process[name]:.1f}" for name in order if name in per_process)
             + " MB"),
            (f"private dirty memory {label} (sum)", f"{dirty:.1f} MB"),
            (f"other processes mapping WebKit's library {label}", str(sharers)),
            (f"PSS {label} shared among these processes only (sum)",
             f"{group_pss:.1f} MB" if group_pss is not None else "n/a")]


def cpu_sample(pids):
    """{thread id: (CPU seconds, context switches)} for every thread of the processes."""
    ticks = os.sysconf("SC_CLK_TCK")
    sample = {}
    for pid in pids:
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{pid}/task/{task}/stat") as file:
                    fields = file.read().rsplit(")", 1)[1].split()
                with open(f"/proc/{pid}/task/{task}/status") as file:
                    switches = sum(int(line.split()[1]) for line in file
                                   if "ctxt_switches" in line)
            except (OSError, ValueError):
                continue
            sample[task] = ((int(fields[11]) + int(fields[12])) / ticks, switches)
    return sample


def process_cpu(pids):
    """{process name: CPU seconds used so far, all its threads together} for the processes."""
    ticks = os.sysconf("SC_CLK_TCK")
    used = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as file:
                head, fields = file.read().rsplit(")", 1)
            name = head.split("(", 1)[1]
            fields = fields.split()
        except (OSError, ValueError, IndexError):
            continue
        used[name] = used.get(name, 0) + (int(fields[11]) + int(fields[12])) / ticks
    return used


def wait_drawn(probe, baseline, timeout=2.0):
    """Polls the region until it differs from the baseline; answers the time it did."""
    deadline = time.perf_counter() + timeout
    while time.perf_counter() < deadline:
        if probe.region(*REGION) != baseline:
            return time.perf_counter()
    return None


def wait_restored(probe, baseline, timeout=3.0):
    deadline = time.perf_counter() + timeout
    while time.perf_counter() < deadline:
        if probe.region(*REGION) == baseline:
            return True
        time.sleep(0.01)
    return False


def start_to_ready(subject, probe):
    """From the program's start until an activation key (sent every 50 ms) first draws."""
    baseline = probe.region(*REGION)
    started = time.perf_counter()
    subject.launch()
    while time.perf_counter() - started < 30:
        for keys in subject.activation:
            probe.tap(*keys)
        drawn = wait_drawn(probe, baseline, timeout=0.05)
        if drawn:
            subject.close_overlay(probe)
            wait_restored(probe, baseline)
            return drawn - started
    raise RuntimeError(f"{subject.name} never opened")


def activation_latencies(subject, probe, runs):
    baseline = probe.region(*REGION)
    times = []
    for _ in range(runs):
        sent = time.perf_counter()
        for keys in subject.activation:
            probe.tap(*keys)
        drawn = wait_drawn(probe, baseline, timeout=8.0)
        if drawn is None:
            raise RuntimeError(f"{subject.name}: nothing drawn after the activation key")
        times.append(drawn - sent)
        time.sleep(0.05)
        subject.close_overlay(probe)
        if not wait_restored(probe, baseline):
            raise RuntimeError(f"{subject.name}: the overlay stayed on screen")
        time.sleep(0.1)
    return times


def settled_change(probe, before, sent, timeout=8.0, quiet=0.3):
    """When the region last changed before it stayed unchanged for `quiet` seconds (the
    picture that stays), or None when it did not change within `timeout` of the key."""
    changed = None
    while True:
        now = time.perf_counter()
        if changed is None and now - sent > timeout:
            return None
        if changed is not None and now - changed > quiet:
            return changed
        region = probe.region(*REGION)
        if region != before:
            changed = time.perf_counter()
            before = region


def level_latencies(subject, probe, runs):
    """Key to the new level on screen, per level change, with the overlay settled before each
    key: until the watched region's last change before it stays still. Also the CPU time each
    process spent from each level key until its picture had settled, summed."""
    baseline = probe.region(*REGION)
    times = {name: [] for name, _ in subject.levels}
    misses = {name: 0 for name, _ in subject.levels}
    cpu = {}
    changes = 0
    for _ in range(runs):
        for keys in subject.activation:
            probe.tap(*keys)
        if wait_drawn(probe, baseline, timeout=8.0) is None:
            raise RuntimeError(f"{subject.name}: did not open for the level changes")
        time.sleep(0.5)
        for name, keys in subject.levels:
            before = probe.region(*REGION)
            pids = subject.pids()
            used_before = process_cpu(pids)
            sent = time.perf_counter()
            probe.tap(*keys)
            changed = settled_change(probe, before, sent)
            for process, seconds in process_cpu(pids).items():
                cpu[process] = cpu.get(process, 0) + seconds - used_before.get(process, 0)
            changes += 1
            if changed is None:
                misses[name] += 1  # counted and shown beside the times
            else:
                times[name].append(changed - sent)
        subject.close_overlay(probe)
        if not wait_restored(probe, baseline):
            raise RuntimeError(f"{subject.name}: the overlay stayed on screen")
        time.sleep(0.2)
    return times, misses, {name: seconds / changes for name, seconds in cpu.items()}


def selection_latencies(subject, probe, window, runs, spacing):
    """Final key to pointer moved, and to the click arriving in the recording window, with the
    selection keys typed `spacing` seconds apart."""
    baseline = probe.region(*REGION)
    moved, clicked = [], []
    for _ in range(runs):
        subject.display.move_pointer(100, 100)
        window.drain()
        for keys in subject.activation:
            probe.tap(*keys)
        if wait_drawn(probe, baseline, timeout=8.0) is None:
            raise RuntimeError(f"{subject.name}: did not open for a selection")
        for keys in subject.selection:
            probe.tap(*keys)
            time.sleep(spacing)
        start = probe.pointer()
        sent = time.perf_counter()
        probe.tap(*subject.final)
        while probe.pointer() == start:
            if time.perf_counter() - sent > 8:
                raise RuntimeError(f"{subject.name}: the pointer did not move")
        moved.append(time.perf_counter() - sent)
        press = window.first_button_press_after(sent)
        if press is None:
            raise RuntimeError(f"{subject.name}: no click arrived")
        clicked.append(press - sent)
        wait_restored(probe, baseline)
        time.sleep(0.15)
    return moved, clicked


def free_cursor_steps(app, probe, hold_seconds=2.0):
    """Step times of the pointer while L is held in free cursor mode."""
    app.display.move_pointer(200, 500)
    app.click_tray_item("Enter free cursor mode")
    wait_until(app.overlay_shown, what="free cursor mode")
    time.sleep(0.3)
    steps = []
    last = probe.pointer()
    probe.key("l", True)
    started = time.perf_counter()
    while time.perf_counter() - started < hold_seconds:
        now = probe.pointer()
        if now != last:
            steps.append(time.perf_counter())
            last = now
    probe.key("l", False)
    probe.tap("Escape")
    app.wait_overlay_hidden()
    # The first steps speed up from rest; the rate is taken after the first half second.
    steady = [stamp for stamp in steps if stamp - started > 0.5]
    intervals = [b - a for a, b in zip(steady, steady[1:])]
    return len(intervals) / (steady[-1] - steady[0]), intervals


def idle_cpu(pids, seconds):
    """CPU seconds used and context switches per second over an idle time. A thread that ends
    meanwhile is left out; one that starts counts in full."""
    before = cpu_sample(pids)
    time.sleep(seconds)
    after = cpu_sample(pids)
    cpu = switches = 0
    for task, (task_cpu, task_switches) in after.items():
        start_cpu, start_switches = before.get(task, (0, 0))
        cpu += task_cpu - start_cpu
        switches += task_switches - start_switches
    return cpu, switches / seconds


# --------------------------------------------------------------------------------- running


def ms(value):
    return f"{value * 1000:.2f} ms"


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def measure(subject_factory, build, options, with_free_cursor):
    display = VirtualDisplay()
    window = TimedTestWindow(display, os.path.join(build, "tests/e2e/zentrivo-test-window"))
    probe = XProbe(display.env["DISPLAY"])
    subject = subject_factory(display)
    results = {}
    try:
        window.focus_and_raise()
        results["start"] = start_to_ready(subject, probe)
        time.sleep(2.0)  # let the pages finish loading before anything is timed
        window.focus_and_raise()
        # Zentrivo starts with its settings window shown; the rest is timed with it closed.
        results["memory_start"] = memory_mb(subject.pids())
        results["memory_start_detail"] = memory_detail(subject.pids())
        results["processes_start"] = len(subject.pids())
        settings = subject.settings_window(probe)
        if settings is not None:
            results["ended_at_start"] = settings.close()
            time.sleep(1.0)
        results["memory_closed"] = memory_mb(subject.pids())
        results["memory_closed_detail"] = memory_detail(subject.pids())
        results["processes_closed"] = len(subject.pids())
        window.focus_and_raise()
        results["activation"] = activation_latencies(subject, probe, options.runs)
        results["levels"] = level_latencies(subject, probe, options.level_runs)
        # The two paces alternate in blocks, so that a change of the machine's load meets both.
        paced = {0.1: ([], []), 0.6: ([], [])}
        for _ in range(options.selections // 20):
            for spacing, (moved, clicked) in paced.items():
                more_moved, more_clicked = selection_latencies(subject, probe, window, 10,
                                                               spacing)
                moved += more_moved
                clicked += more_clicked
        results["moved"], results["clicked"] = paced[0.1]
        results["moved_slow"], results["clicked_slow"] = paced[0.6]
        results["memory_after"] = memory_mb(subject.pids())
        results["memory_after_detail"] = memory_detail(subject.pids())
        if settings is not None:
            results["settings"] = measure_openings(
                settings, lambda: (memory_mb(subject.pids()), memory_detail(subject.pids()),
                                   len(subject.pids())),
                options.settings_runs, options.second_start_runs)
            window.focus_and_raise()
        if with_free_cursor:
            results["free_cursor"] = free_cursor_steps(subject.app, probe)
            window.focus_and_raise()
        time.sleep(2.0)
        results["idle"] = idle_cpu(subject.pids(), options.idle_seconds)
        results["processes"] = len(subject.pids())
    finally:
        subject.stop()
        probe.close()
        window.stop()
        display.stop()
    return results


def rows(results, selections):
    activation, moved, clicked = results["activation"], results["moved"], results["clicked"]
    moved_slow, clicked_slow = results["moved_slow"], results["clicked_slow"]
    table = [
        ("start to activation-ready", f"{results['start']:.2f} s"),
        ("activation key to overlay drawn, median", ms(statistics.median(activation))),
        ("activation key to overlay drawn, p95", ms(percentile(activation, 0.95))),
    ]
    level_times, level_misses, level_cpu = results["levels"]
    for name in ("level 1 to 2", "level 2 to 3", "level 3 to 1 (Backspace)"):
        times = level_times.get(name)
        missed = level_misses.get(name, 0)
        note = f" ({missed} drew nothing within 8 s)" if missed else ""
        table += [(f"{name}, key to screen, median",
                   ms(statistics.median(times)) + note if times else "n/a"),
                  (f"{name}, key to screen, p95", ms(percentile(times, 0.95)) if times else
                   "n/a")]
    # CPU ticks are 10 ms: the figure is an average over every level change of the run.
    for name in ("zentrivo", "WebKitWebProces", "WebKitNetworkPr", "keynav"):
        table.append((f"CPU per level change, {name}",
                      ms(level_cpu[name]) if name in level_cpu else "n/a"))
    table += [
        ("final key to pointer moved, keys 100 ms apart, median", ms(statistics.median(moved))),
        ("final key to pointer moved, keys 100 ms apart, p95", ms(percentile(moved, 0.95))),
        ("final key to pointer moved, keys 600 ms apart, median",
         ms(statistics.median(moved_slow))),
        ("final key to pointer moved, keys 600 ms apart, p95", ms(percentile(moved_slow, 0.95))),
        ("final key to click received, keys 100 ms apart, median",
         ms(statistics.median(clicked))),
        ("final key to click received, keys 100 ms apart, p95", ms(percentile(clicked, 0.95))),
        ("final key to click received, keys 600 ms apart, median",
         ms(statistics.median(clicked_slow))),
    ]
    if "free_cursor" in results:
        rate, intervals = results["free_cursor"]
        table += [
            ("free cursor step rate", f"{rate:.1f} steps/s"),
            ("free cursor step interval, median", ms(statistics.median(intervals))),
            ("free cursor step interval jitter (stdev)", ms(statistics.pstdev(intervals))),
            ("free cursor step interval p5..p95",
             f"{ms(percentile(intervals, 0.05))} .. {ms(percentile(intervals, 0.95))}"),
        ]
    else:
        table += [(name, "n/a") for name in (
            "free cursor step rate", "free cursor step interval, median",
            "free cursor step interval jitter (stdev)", "free cursor step interval p5..p95")]
    table += [
        ("processes measured at the end (settings window closed)", str(results["processes"])),
        ("processes after start (settings window open)", str(results["processes_start"])),
        ("RSS after start, settings window open (sum)", f"{results['memory_start'][0]:.1f} MB"),
        ("PSS after start, settings window open (sum)", f"{results['memory_start'][1]:.1f} MB"),
    ]
    table += memory_rows("after start, settings window open", results["memory_start_detail"])
    table += [
        ("settings window closed after start to its processes ended",
         ms(results["ended_at_start"]) if "ended_at_start" in results else "n/a"),
        ("processes, settings window closed", str(results["processes_closed"])),
        ("RSS, settings window closed (sum)", f"{results['memory_closed'][0]:.1f} MB"),
        ("PSS, settings window closed (sum)", f"{results['memory_closed'][1]:.1f} MB"),
    ]
    table += memory_rows("settings window closed", results["memory_closed_detail"])
    table += [
        (f"RSS after {selections} selections, settings window closed (sum)",
         f"{results['memory_after'][0]:.1f} MB"),
        (f"PSS after {selections} selections, settings window closed (sum)",
         f"{results['memory_after'][1]:.1f} MB"),
    ]
    table += memory_rows(f"after {selections} selections", results["memory_after_detail"])
    table += settings_rows(results.get("settings"))
    table += [
        ("idle CPU time", f"{results['idle'][0] * 1000:.0f} ms"),
        ("idle context switches", f"{results['idle'][1]:.1f} /s"),
    ]
    return table


def settings_rows(settings):
    """The settings window opened again and closed (Zentrivo only)."""
    def spread_rows(label, values):
        return [(f"{label}, median", ms(statistics.median(values)) if values else "n/a"),
                (f"{label}, p95", ms(percentile(values, 0.95)) if values else "n/a")]

    settings = settings or {}
    table = spread_rows("settings window opened from the tray to its page on screen",
                        settings.get("tray", []))
    table += spread_rows("settings window opened by a second start to its page on screen",
                         settings.get("second start", []))
    ended = settings.get("ended", [])
    table += spread_rows("settings window closed to its processes ended", ended)
    table.append(("settings window closed to its processes ended, longest",
                  ms(max(ended)) if ended else "n/a"))
    if "memory_open" in settings:
        (rss, pss), detail, processes = settings["memory_open"]
        table += [("processes, settings window opened again", str(processes)),
                  ("PSS, settings window opened again (sum)", f"{pss:.1f} MB")]
        table += memory_rows("settings window opened again", detail)
    else:
        table += [("processes, settings window opened again", "n/a"),
                  ("PSS, settings window opened again (sum)", "n/a")]
        table += [(name, "n/a") for name, _ in memory_rows("settings window opened again",
                                                             ({}, 0, 0, None))]
    return table


def main():
    # The tray menu (used to enter free cursor mode) lives on a session bus of its own.
    if "BENCH_SESSION_BUS" not in os.environ:
        os.environ["BENCH_SESSION_BUS"] = "1"
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable,
                                       os.path.abspath(__file__)] + sys.argv[1:])
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--idle-seconds", type=float, default=60.0)
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--level-runs", type=int, default=20)
    parser.add_argument("--selections", type=int, default=SELECTIONS,
                        help="selections before the second memory reading (a multiple of 20)")
    parser.add_argument("--settings-runs", type=int, default=10,
                        help="openings of the settings window from the tray menu")
    parser.add_argument("--second-start-runs", type=int, default=5,
                        help="openings of the settings window by a second start")
    parser.add_argument("--no-keynav", action="store_true")
    parser.add_argument("--activation-paths", action="store_true",
                        help="only the tap: on X11, then each way it reaches the program under "
                             "headless sway and KWin, in one run")
    parser.add_argument("--sway", action="store_true",
                        help="also measure the program under headless sway (run as root or as "
                             "a user sway accepts; needs sway, grim and the Wayland test helpers)")
    options = parser.parse_args()
    # The line reader thread must not hold the interpreter for long while the main thread polls.
    sys.setswitchinterval(0.0005)
    build = os.path.abspath(options.build)
    start_load = os.getloadavg()
    print(f"load average at the start: {start_load}", file=sys.stderr)

    if options.activation_paths:
        return measure_activation_paths(build, options)
    columns = {"Zentrivo": measure(lambda display: ZentrivoSubject(display, build), build,
                                   options, with_free_cursor=True)}
    if not options.no_keynav:
        if shutil.which("keynav") is None:
            print("keynav is not installed: apt-get install -y --no-install-recommends keynav "
                  "(or pass --no-keynav)", file=sys.stderr)
            return 1
        columns["keynav"] = measure(KeynavSubject, build, options, with_free_cursor=False)

    names = list(columns)
    tables = {name: dict(rows(results, options.selections)) for name, results in columns.items()}
    measures = [measure_name for measure_name, _ in rows(columns["Zentrivo"], options.selections)]
    idle_label = (f"(idle over {options.idle_seconds:g} s, {options.runs} activations, "
                  f"{options.level_runs} of each level change, {options.selections} selections)")
    print(f"load average at the end: {os.getloadavg()}", file=sys.stderr)
    print(f"Load average (1, 5, 15 min) at the start: {start_load[0]:.2f}, {start_load[1]:.2f}, "
          f"{start_load[2]:.2f}; at the end: " + ", ".join(f"{value:.2f}"
                                                          for value in os.getloadavg()))
    print()
    print(f"| Measure {idle_label} | " + " | ".join(names) + " |")
    print("|---|" + "---|" * len(names))
    for measure_name in measures:
        print(f"| {measure_name} | " + " | ".join(tables[name].get(measure_name, "n/a")
                                                    for name in names) + " |")
    if options.sway:
        from sway_bench import measure_sway
        sway = measure_sway(build, options, memory_mb, process_tree, SELECTIONS // 2)
        print(f"load average after the sway run: {os.getloadavg()}", file=sys.stderr)
        print()
        print(side_by_side(columns, sway))
        print(f"Load average after the sway run: "
              + ", ".join(f"{value:.2f}" for value in os.getloadavg()))
    return 0


def measure_activation_paths(build, options):
    """Left Shift release -> the program knows / -> the overlay on screen, per path, with X11's
    figure from the same run (its key to the overlay drawn, read back with XGetImage)."""
    from sway_bench import activation_paths
    start_load = os.getloadavg()
    display = VirtualDisplay()
    window = TimedTestWindow(display, os.path.join(build, "tests/e2e/zentrivo-test-window"))
    probe = XProbe(display.env["DISPLAY"])
    subject = ZentrivoSubject(display, build)
    try:
        window.focus_and_raise()
        start_to_ready(subject, probe)
        time.sleep(2.0)
        window.focus_and_raise()
        x11 = activation_latencies(subject, probe, options.runs)
    finally:
        subject.stop()
        probe.close()
        window.stop()
        display.stop()
    print(f"measured X11; load {os.getloadavg()}", file=sys.stderr)
    paths = activation_paths(build, options.runs)
    print(f"Load average (1, 5, 15 min) at the start: " + ", ".join(f"{v:.2f}" for v in start_load)
          + "; at the end: " + ", ".join(f"{v:.2f}" for v in os.getloadavg()))
    print()
    print(f"| Path ({options.runs} taps each) | Left Shift release -> the program knows, median "
          "/ p95 | -> overlay on screen, median / p95 |")
    print("|---|---|---|")
    print(f"| X11: the program's own XInput2 hook | (the hook itself) | {spread(x11)} |")
    for name, (learnt, shown) in paths.items():
        print(f"| {name} | {spread(learnt)} | {spread(shown)} |")
    return 0


def spread(values):
    """Median and p95 of the times, in one cell."""
    if not values:
        return "n/a"
    return f"{statistics.median(values) * 1000:.2f} / {percentile(values, 0.95) * 1000:.2f} ms"


def side_by_side(columns, sway):
    """The figures under X11 (Zentrivo, keynav) and under sway, medians / p95."""
    x11, keynav = columns["Zentrivo"], columns.get("keynav")
    names = ["Zentrivo on X11"] + (["keynav on X11"] if keynav else []) + ["Zentrivo on sway"]
    rows_ = [("activation (X11: key; sway: tap through the binding) to overlay drawn (X11: "
              "XGetImage; sway: the overlay takes the keyboard, stamped by the witness)",
              [spread(x11["activation"])] + ([spread(keynav["activation"])] if keynav else [])
              + [spread(sway["activation"])]),
             ("activation to overlay seen by grim (sway only)",
              ["n/a"] * (2 if keynav else 1) + [spread(sway["activation_seen"])])]
    for name in ("level 1 to 2", "level 2 to 3", "level 3 to 1 (Backspace)"):
        cells = [spread(x11["levels"][0].get(name, []))]
        if keynav:
            cells.append(spread(keynav["levels"][0].get(name, [])))
        cells.append(spread(sway["levels"][0].get(name, [])))
        rows_.append((f"{name}, key to screen", cells))
    rows_.append(("final key to pointer, keys 100 ms apart",
                  [spread(x11["moved"])] + ([spread(keynav["moved"])] if keynav else [])
                  + [spread(sway["moved"])]))
    rows_.append(("final key to click received, keys 100 ms apart",
                  [spread(x11["clicked"])] + ([spread(keynav["clicked"])] if keynav else [])
                  + [spread(sway["clicked"])]))
    for key, label in (("memory_start", "after start"), ("memory_after", "after the selections")):
        rows_.append((f"PSS {label} (sum)", [f"{x11[key][1]:.1f} MB"]
                      + ([f"{keynav[key][1]:.1f} MB"] if keynav else [])
                      + [f"{sway[key][1]:.1f} MB"]))
    lines = [f"| Measure (median / p95; a grim look under sway takes "
             f"{sway['grim_look_ms']:.1f} ms) | " + " | ".join(names) + " |",
             "|---|" + "---|" * len(names)]
    lines += [f"| {label} | " + " | ".join(cells) + " |" for label, cells in rows_]
    return "\n".join(lines)


if __name__ == "__main__":
    sys.exit(main())
