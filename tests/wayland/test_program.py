"""Zentrivo itself under headless sway: the lone Left Shift binding runs `zentrivo --activate`,
the layer-shell overlay takes the selection keys, and the wlroots virtual pointer clicks the
witness at the grid's point, on outputs at scales 1 and 2."""

import os
import subprocess
import sys
import time

from wayland_clients import Witness
from wayland_harness import Desktop, build_dir_from_arguments, grid_point, run_file

BUILD = build_dir_from_arguments(sys.argv)
PROGRAM = os.path.join(BUILD, "src/platform/linux/zentrivo")
BTN_LEFT = 272


class Program:
    """The program in the session, with a settings folder of its own; the compositor's binding
    hands each tap to it."""

    def __init__(self, desktop):
        self.desktop = desktop
        sway = desktop.sway
        self.home = os.path.join(sway.folder, "home")
        os.makedirs(self.home)
        sway.user.give(self.home)
        self.env = dict(sway.env, HOME=self.home, XDG_CONFIG_HOME=self.home + "/config",
                        NO_AT_BRIDGE="1")
        self.log_path = os.path.join(sway.folder, "zentrivo.log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(
            sway.user.command(["dbus-run-session", "--", PROGRAM]), env=self.env,
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
            start_new_session=True)
        sway.bind_release_shift(
            f"env HOME={self.home} XDG_CONFIG_HOME={self.home}/config {PROGRAM} --activate")
        # The settings window's page is up once the program has made its windows.
        deadline = time.monotonic() + 20
        while not os.path.exists(os.path.join(self.home, "config")):
            assert self.process.poll() is None, self.log_tail()
            assert time.monotonic() < deadline, "the program did not start\n" + self.log_tail()
            time.sleep(0.1)
        time.sleep(1.0)

    def log_tail(self):
        with open(self.log_path) as log:
            return "zentrivo log:\n" + "".join(log.readlines()[-15:])

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, 15)
            self.process.wait(10)
        self.log.close()


def with_program(test):
    def run(desktop):
        program = Program(desktop)
        try:
            test(desktop, program)
        except Exception as error:
            raise AssertionError(f"{error}\n{program.log_tail()}") from error
        finally:
            program.stop()
    run.__name__ = test.__name__
    return run


@with_program
def test_tap_through_the_binding_and_g_a_z_click_the_grid_point_at_scale_1(desktop, program):
    witness = desktop.witness
    witness.take()
    desktop.keyboard.type("Shift_L")
    witness.wait_for(lambda event: event.text == "keyboard leave",
                     what="the overlay to take the keyboard")
    desktop.sway.screenshot(os.path.join(desktop.sway.folder, "level1.png"))
    desktop.keyboard.type("g", "a", "z")
    press = witness.wait_for(lambda event: event.words[:3] == ["pointer", "button", "press"],
                             what="the click")
    events = witness.take()
    # G A Z: region 4, target 10, precision 20 of a 1920 x 1080 output at scale 1.
    assert press.words[3] == str(BTN_LEFT), press
    x, y = float(press.words[5]), float(press.words[6])
    assert (x, y) == grid_point(1920, 1080, 4, 10, 20), (x, y)
    # The selection keys went to the overlay, never to the witness, whose keyboard came back.
    assert Witness.keys(witness.history + events).count(("press", "g")) == 0
    desktop.keyboard.type("q")
    assert ("press", "q") in Witness.keys(witness.take())
    # Nothing of GTK complains on the way (its status icon, an X11 tray icon, once did).
    with open(program.log_path) as log:
        assert "CRITICAL" not in log.read(), program.log_tail()


@with_program
def test_escape_closes_the_overlay_and_gives_the_keyboard_back(desktop, program):
    witness = desktop.witness
    witness.take()
    desktop.keyboard.type("Shift_L")
    witness.wait_for(lambda event: event.text == "keyboard leave", what="the overlay")
    desktop.keyboard.type("g", "Escape")
    witness.wait_for(lambda event: event.text == "keyboard enter", what="the keyboard back")
    desktop.keyboard.type("a")
    events = witness.take()
    # Escape's own release comes after the overlay let the keyboard go, so the witness sees it;
    # no press of the selection went there.
    presses = [key for state, key in Witness.keys(events) if state == "press"]
    assert presses == ["a"], events
    assert not Witness.buttons(events), events


@with_program
def test_right_arrow_moves_to_the_scale_2_output_and_clicks_its_physical_pixel(desktop, program):
    second = Witness(desktop.sway, BUILD, output="HEADLESS-2", app_id="zentrivo-witness-2",
                     colour="c03020")
    try:
        # The overlay opens on the focused output: the first one, so that the arrow moves it.
        desktop.sway.focus_output("HEADLESS-1")
        desktop.witness.wait_for(lambda event: event.text == "keyboard enter", what="the focus")
        second.take()
        desktop.keyboard.type("Shift_L")
        desktop.witness.wait_for(lambda event: event.text == "keyboard leave", what="the overlay")
        desktop.keyboard.type("Right")
        time.sleep(0.5)
        desktop.keyboard.type("g", "a", "z")
        # 2560 x 1440 physical pixels; the witness reports logical ones, half as many, and a
        # half logical pixel is a physical one.
        x, y = grid_point(2560, 1440, 4, 10, 20)
        press = second.wait_for(lambda event: event.words[:3] == ["pointer", "button", "press"],
                                what="the click on the second output")
        assert press.words[3] == str(BTN_LEFT), press
        assert (float(press.words[5]), float(press.words[6])) == (x / 2, y / 2), press
    finally:
        second.stop()


@with_program
def test_the_overlay_opens_on_the_focused_output(desktop, program):
    # No client may read the pointer: the output with the focus stands for the pointer's.
    second = Witness(desktop.sway, BUILD, output="HEADLESS-2", app_id="zentrivo-witness-2",
                     colour="c03020")
    try:
        desktop.sway.focus_output("HEADLESS-2")
        second.take()
        desktop.keyboard.type("Shift_L")
        second.wait_for(lambda event: event.text == "keyboard leave", what="the overlay")
        desktop.keyboard.type("g", "a", "z")
        press = second.wait_for(lambda event: event.words[:3] == ["pointer", "button", "press"],
                                what="the click on the focused output")
        x, y = grid_point(2560, 1440, 4, 10, 20)
        assert (float(press.words[5]), float(press.words[6])) == (x / 2, y / 2), press
        assert not Witness.buttons(desktop.witness.take()), "a click on the other output"
    finally:
        second.stop()


@with_program
def test_a_lost_compositor_ends_the_program_with_a_message(desktop, program):
    desktop.sway.process.terminate()
    try:
        status = program.process.wait(10)
    except subprocess.TimeoutExpired:
        raise AssertionError("the program outlived its compositor") from None
    assert status == 1, status
    with open(program.log_path) as log:
        assert "Zentrivo lost its connection to the Wayland compositor and ends." in log.read()


if __name__ == "__main__":
    _, failed = run_file([test_tap_through_the_binding_and_g_a_z_click_the_grid_point_at_scale_1,
                          test_escape_closes_the_overlay_and_gives_the_keyboard_back,
                          test_right_arrow_moves_to_the_scale_2_output_and_clicks_its_physical_pixel,
                          test_the_overlay_opens_on_the_focused_output,
                          test_a_lost_compositor_ends_the_program_with_a_message],
                         BUILD)
    sys.exit(1 if failed else 0)
