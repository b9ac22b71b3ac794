"""The Wayland harness itself, before any test leans on it: two outputs at scales 1 and 2, keys
typed by the virtual keyboard reaching the witness, the lone Left Shift binding firing as on
hardware, grim reading the witness's colour, sessions side by side and nothing left running."""

import os
import shlex
import sys
import tempfile
import time

from headless_sway import HeadlessSway, wait_until
from wayland_clients import Witness
from wayland_harness import Desktop, build_dir_from_arguments, run_file

BUILD = build_dir_from_arguments(sys.argv)


def test_two_outputs_side_by_side_at_scales_1_and_2(desktop):
    layout = [(output.name, output.x, output.y, output.width, output.height, output.scale,
               output.physical_width, output.physical_height)
              for output in desktop.sway.outputs()]
    assert layout == [("HEADLESS-1", 0, 0, 1920, 1080, 1.0, 1920, 1080),
                      ("HEADLESS-2", 1920, 0, 1280, 720, 2.0, 2560, 1440)], layout


def test_typed_keys_reach_the_focused_witness_as_on_a_us_keyboard(desktop):
    desktop.keyboard.type("a", "Shift_L+b", "KEY_ESC", "Left", "BackSpace")
    events = desktop.witness.take()
    assert Witness.keys(events) == [
        ("press", "a"), ("release", "a"), ("press", "Shift_L"), ("press", "b"),
        ("release", "b"), ("release", "Shift_L"), ("press", "Escape"), ("release", "Escape"),
        ("press", "Left"), ("release", "Left"), ("press", "BackSpace"),
        ("release", "BackSpace")], events
    # Shift was held for the b, from the keymap's modifier state; nothing stays held.
    modifiers = [event.words[1] for event in events if event.words[0] == "modifiers"]
    assert "1" in modifiers and modifiers[-1] == "0", modifiers
    # A person's pace: keys 100 ms apart.
    desktop.keyboard.type("g", "a", "z")
    presses = [event.time for event in desktop.witness.take()
               if event.words[:2] == ["key", "press"]]
    gaps = [later - earlier for earlier, later in zip(presses, presses[1:])]
    assert len(gaps) == 2 and all(0.09 < gap < 0.5 for gap in gaps), gaps


def test_witness_follows_the_output_it_is_placed_on(desktop):
    witness = desktop.witness
    assert any(event.text == "output enter HEADLESS-1" for event in witness.history)
    witness.place("HEADLESS-2")
    assert witness.output.name == "HEADLESS-2" and witness.to_layout(10, 20) == (1930, 20)
    assert any(event.text == "output enter HEADLESS-2" for event in witness.history)
    desktop.keyboard.type("z")
    assert Witness.keys(witness.take()) == [("press", "z"), ("release", "z")]


def test_lone_left_shift_release_binding_fires_as_on_hardware(desktop):
    folder = desktop.sway.shared_folder("binding")
    taps = os.path.join(folder, "taps")
    desktop.sway.bind_release_shift(f"echo tap >> {shlex.quote(taps)}")

    def count():
        try:
            with open(taps) as file:
                return len(file.read().split())
        except FileNotFoundError:
            return 0

    cases = [
        (["Shift_L"], True),
        (["Shift_L+a"], False),
        (["Shift_R"], False),
        (["a"], False),
        (["down:Shift_L", "sleep:700", "up:Shift_L"], True),
        (["Shift_L", "Shift_L"], 2),
    ]
    for steps, fires in cases:
        before = count()
        desktop.keyboard.type(*steps)
        expected = before + int(fires)
        if fires:
            deadline = time.monotonic() + 5
            while count() < expected and time.monotonic() < deadline:
                time.sleep(0.05)
        else:
            time.sleep(0.6)
        assert count() == expected, (steps, count(), expected)
    # The witness kept the keyboard: the binding did not take the keys from the application.
    keys = Witness.keys(desktop.witness.take())
    assert ("press", "a") in keys and ("release", "Shift_L") in keys, keys


def test_grim_reads_each_witness_colour_at_physical_pixels(desktop):
    sway = desktop.sway
    # Each colour is read while its window is the newest on its output: sway may rearrange the
    # first output's window when a second one opens there before it moves away.
    wait_until(lambda: sway.pixel(960, 540) == (0x40, 0x60, 0x80), what="the first colour")
    second = Witness(desktop.sway, BUILD, output="HEADLESS-2", app_id="zentrivo-witness-2",
                     colour="c03020")
    try:
        wait_until(lambda: sway.pixel(1920 + 640, 360) == (0xc0, 0x30, 0x20),
                   what="the second colour")
        image = sway.capture("HEADLESS-2")
        assert (image.width, image.height) == (2560, 1440)
        assert image.pixel(2559, 1439) == (0xc0, 0x30, 0x20)
        path = os.path.join(sway.folder, "layout.png")
        sway.screenshot(path)
        with open(path, "rb") as file:
            assert file.read(8) == b"\x89PNG\r\n\x1a\n"
    finally:
        second.stop()


def test_sessions_run_side_by_side_and_leave_nothing_behind(desktop):
    other = HeadlessSway(outputs=((1280, 720, 1),))
    try:
        assert other.env["WAYLAND_DISPLAY"] != desktop.sway.env["WAYLAND_DISPLAY"]
        assert other.env["SWAYSOCK"] != desktop.sway.env["SWAYSOCK"]
        assert [output.width for output in other.outputs()] == [1280]
        assert len(desktop.sway.outputs()) == 2
        assert other.session_processes()
    finally:
        other.stop()
    assert not other.session_processes() and not os.path.exists(other.folder)
    # The first session is untouched by the second one's end.
    desktop.keyboard.type("q")
    assert Witness.keys(desktop.witness.take()) == [("press", "q"), ("release", "q")]


def test_sway_that_does_not_come_up_is_reported_and_cleaned_up(desktop):
    parent = tempfile.mkdtemp(prefix="zentrivo-sway-parent-")
    os.chmod(parent, 0o711)
    try:
        HeadlessSway(timeout=0.0, parent=parent)
    except RuntimeError as error:
        assert "sway did not come up within 0 s" in str(error), error
        assert "sway log:" in str(error), error
    else:
        raise AssertionError("a session that never answered was taken as started")
    finally:
        leftovers = os.listdir(parent)
        os.rmdir(parent)
    assert leftovers == [], leftovers


if __name__ == "__main__":
    _, failed = run_file([
        test_two_outputs_side_by_side_at_scales_1_and_2,
        test_typed_keys_reach_the_focused_witness_as_on_a_us_keyboard,
        test_witness_follows_the_output_it_is_placed_on,
        test_lone_left_shift_release_binding_fires_as_on_hardware,
        test_grim_reads_each_witness_colour_at_physical_pixels,
        test_sessions_run_side_by_side_and_leave_nothing_behind,
        test_sway_that_does_not_come_up_is_reported_and_cleaned_up,
    ], BUILD)
    sys.exit(1 if failed else 0)
