"""Zentrivo under KDE's compositor, `kwin_wayland --virtual`: KWin's registry chooses the Wayland
backend, `zentrivo --activate` (the custom shortcut's command on Plasma) opens the layer-shell
overlay, and KWin's fake input clicks the witness at the grid's point, on outputs at scales 1
and 2. Skipped, saying why, where kwin_wayland is not installed."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from headless_kwin import KWIN, HeadlessKwin
from wayland_clients import VirtualKeyboard, Witness
from wayland_harness import build_dir_from_arguments, grid_point, run_file

BUILD = build_dir_from_arguments(sys.argv)
PROGRAM = os.path.join(BUILD, "src/platform/linux/zentrivo")
BTN_LEFT = 272
BTN_RIGHT = 273
KDE_ADVICE = "KWin hands the Left Shift tap to Zentrivo"
MENU_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                          "../../src/platform/linux/app.zentrivo.desktop.desktop")


class KwinDesktop:
    """One test's KWin session: one output and a keyboard typing through KWin's fake input; the
    witness comes once the program is up (`open_witness`), since the program's first window takes
    the focus on KWin."""

    def __init__(self, width, height, scale):
        self.size = (width, height, scale)
        self.kwin = HeadlessKwin(width, height, scale)
        self.witness = self.keyboard = None
        try:
            self.keyboard = VirtualKeyboard(self.kwin, BUILD)
        except BaseException:
            self.close()
            raise

    def open_witness(self):
        """The witness covering the output, with the keyboard focus."""
        width, height, scale = self.size
        self.witness = Witness(self.kwin, BUILD, fullscreen=True)
        # Fullscreen from its first configure on (which the witness waited for).
        configure = [event.words for event in self.witness.history
                     if event.words[0] == "configure"][-1]
        assert configure[1:] == [str(width // scale), str(height // scale)], configure
        if not any(event.text == "keyboard enter" for event in self.witness.history):
            self.witness.wait_for(lambda event: event.text == "keyboard enter",
                                  what="the witness to have the keyboard")
        self.witness.take()

    def log_tail(self):
        return self.kwin.log_tail()

    def close(self):
        for client in (self.witness, self.keyboard):
            if client is not None:
                client.stop()
        self.kwin.stop()


class NoDesktop:
    """For a test that starts its sessions itself."""

    def log_tail(self):
        return ""

    def close(self):
        pass


class Program:
    """The program in the KWin session, with a settings folder of its own. With activation
    "exec" it is a user who once declined the program's kwinrc entry and runs on a bus of its own
    (the custom shortcut's `--activate` is the way in); with "ask" it joins KWin's session bus
    and is asked."""

    def __init__(self, desktop, activation="exec"):
        kwin = desktop.kwin
        # Asked, the program shares KWin's home, so that the kwinrc it writes is KWin's.
        self.home = kwin.shared_folder("home") if activation == "exec" else kwin.folder
        config = os.path.join(self.home, "config" if activation == "exec" else ".config")
        self.env = dict(kwin.env, HOME=self.home, XDG_CONFIG_HOME=config)
        self.kwinrc = os.path.join(config, "kwinrc")
        self.activation_record = os.path.join(config, "app.zentrivo.desktop",
                                              "desktop-activation.json")
        command = [PROGRAM]
        if activation == "exec":
            os.makedirs(os.path.dirname(self.activation_record))
            with open(self.activation_record, "w") as record:
                record.write('{"answer": "declined"}\n')
            kwin.user.give(self.home)
            command = ["dbus-run-session", "--", PROGRAM]
        else:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = kwin.bus_address()
        self.log_path = os.path.join(kwin.folder, "zentrivo.log")
        self.log = open(self.log_path, "w")
        self.user = kwin.user
        self.process = subprocess.Popen(
            kwin.user.command(command), env=self.env,
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
            start_new_session=True)
        deadline = time.monotonic() + 20
        while not os.path.exists(os.path.join(config, "autostart")):
            assert self.process.poll() is None, self.log_tail()
            assert time.monotonic() < deadline, "the program did not start\n" + self.log_tail()
            time.sleep(0.1)
        time.sleep(1.0)

    def activate(self):
        """What Plasma's custom shortcut runs."""
        subprocess.run(self.user.command([PROGRAM, "--activate"]), env=self.env, check=True,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=10)

    def log_text(self):
        with open(self.log_path) as log:
            return log.read()

    def log_tail(self):
        return "zentrivo log:\n" + "".join(self.log_text().splitlines(True)[-15:])

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, 15)
            self.process.wait(10)
        self.log.close()


def with_program(test):
    def run(desktop):
        program = Program(desktop)
        try:
            desktop.open_witness()
            test(desktop, program)
        except Exception as error:
            raise AssertionError(f"{error}\n{program.log_tail()}") from error
        finally:
            program.stop()
    run.__name__ = test.__name__
    return run


def wait_for_keyboard_back(witness):
    """Waits until the witness has the keyboard again after the overlay's (it may have already)."""
    texts = [event.text for event in witness.history]
    last_leave = len(texts) - 1 - texts[::-1].index("keyboard leave")
    if "keyboard enter" not in texts[last_leave:]:
        witness.wait_for(lambda event: event.text == "keyboard enter", what="the keyboard back")


def open_overlay_and_click_g_a_z(desktop, program, last_key="z"):
    """Opens the overlay through --activate, types G A and `last_key` (Z, with modifiers for
    other actions) and answers the witness's press and every event it got meanwhile."""
    witness = desktop.witness
    # The Wayland backend, not Xwayland's: only it gives the compositor's advice at start.
    assert KDE_ADVICE in program.log_text(), "the Wayland backend was not chosen"
    program.activate()
    witness.wait_for(lambda event: event.text == "keyboard leave",
                     what="the overlay to take the keyboard")
    desktop.keyboard.type("g", "a", last_key)
    press = witness.wait_for(lambda event: event.words[:3] == ["pointer", "button", "press"],
                             what="the click")
    return press, witness.history


@with_program
def test_activate_opens_the_overlay_and_g_a_z_click_the_grid_point_at_scale_1(desktop, program):
    press, events = open_overlay_and_click_g_a_z(desktop, program)
    assert press.words[3] == str(BTN_LEFT), press
    assert (float(press.words[5]), float(press.words[6])) == grid_point(1920, 1080, 4, 10,
                                                                        20), press
    # The selection keys went to the overlay, never to the witness, whose keyboard came back.
    assert ("press", "g") not in Witness.keys(events), events
    wait_for_keyboard_back(desktop.witness)
    desktop.keyboard.type("q")
    events = desktop.witness.take()
    assert ("press", "q") in Witness.keys(events), events
    # Nothing left pressed: the click's release came too.
    states = [button[0] for button in Witness.buttons(desktop.witness.history)]
    assert states == ["press", "release"], states


@with_program
def test_g_a_z_reach_the_physical_pixel_of_a_scale_2_output(desktop, program):
    press, _ = open_overlay_and_click_g_a_z(desktop, program)
    # 2560 x 1440 physical pixels; the witness reports logical ones, half as many. KWin puts the
    # pointer on whole logical pixels, so the grid's pixel (x odd here) is reached as the logical
    # pixel that holds it.
    x, y = grid_point(2560, 1440, 4, 10, 20)
    assert x % 2 == 1, "the case of a physical pixel halfway into a logical one"
    assert (float(press.words[5]), float(press.words[6])) == (x // 2, y // 2), press


@with_program
def test_shift_with_the_last_key_right_clicks_the_grid_point(desktop, program):
    press, _ = open_overlay_and_click_g_a_z(desktop, program, "Shift_L+z")
    assert press.words[3] == str(BTN_RIGHT), press
    assert (float(press.words[5]), float(press.words[6])) == grid_point(1920, 1080, 4, 10,
                                                                        20), press
    release = desktop.witness.wait_for(
        lambda event: event.words[:3] == ["pointer", "button", "release"], what="the release")
    assert release.words[3] == str(BTN_RIGHT), release


@with_program
def test_a_button_held_for_a_drag_is_released_when_the_program_ends(desktop, program):
    press, _ = open_overlay_and_click_g_a_z(desktop, program, "Control_L+Shift_L+z")
    assert press.words[3] == str(BTN_LEFT), press
    assert not Witness.buttons(desktop.witness.take(quiet=0.5)), "released before the end"
    program.stop()
    release = desktop.witness.wait_for(
        lambda event: event.words[:3] == ["pointer", "button", "release"],
        what="the held button's release")
    assert release.words[3] == str(BTN_LEFT), release


@with_program
def test_escape_closes_the_overlay_without_a_click(desktop, program):
    program.activate()
    desktop.witness.wait_for(lambda event: event.text == "keyboard leave", what="the overlay")
    desktop.keyboard.type("g", "Escape")
    desktop.witness.wait_for(lambda event: event.text == "keyboard enter",
                             what="the keyboard back")
    desktop.keyboard.type("a")
    events = desktop.witness.take()
    presses = [key for state, key in Witness.keys(events) if state == "press"]
    assert presses == ["a"], events
    assert not Witness.buttons(desktop.witness.history), desktop.witness.history


def start_once(kwin, program):
    """Starts `program` in the session for a few seconds; answers what it printed."""
    home = kwin.shared_folder("home")
    env = dict(kwin.env, HOME=home, XDG_CONFIG_HOME=home + "/config")
    command = ["timeout", "5", "dbus-run-session", "--", program]
    result = subprocess.run(kwin.user.command(command), env=env, capture_output=True, text=True,
                            stdin=subprocess.DEVNULL, timeout=30)
    return result.stdout + result.stderr


def test_kwin_grants_its_fake_input_through_the_menu_entry(_):
    """The menu entry's X-KDE-Wayland-Interfaces line, with KWin's check on: the program its
    Exec names gets the fake input and the Wayland backend; without the line, KWin hides it."""
    with open(MENU_ENTRY) as source:
        lines = source.read().splitlines()
    assert "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input" in lines, lines
    for declared in (True, False):
        # The installed entry names /usr/bin/zentrivo; here the build's program stands there.
        entry = [f"Exec={PROGRAM}" if line.startswith("Exec=") else line for line in lines
                 if declared or not line.startswith("X-KDE-Wayland-Interfaces=")]
        folder = tempfile.mkdtemp(prefix="zentrivo-applications-")
        try:
            with open(os.path.join(folder, "app.zentrivo.desktop.desktop"), "w") as written:
                written.write("\n".join(entry) + "\n")
            kwin = HeadlessKwin(applications=folder)
            try:
                said = start_once(kwin, PROGRAM)
            finally:
                kwin.stop()
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        if declared:
            assert KDE_ADVICE in said, said
        else:
            hidden = "offers no zwlr_virtual_pointer_manager_v1 or org_kde_kwin_fake_input"
            assert hidden in said, said


if __name__ == "__main__":
    if KWIN is None:
        print("SKIP test_kwin.py: kwin_wayland is not installed (apt-get install kwin-wayland "
              "runs these tests under KDE's compositor)")
        print("0 passed, 0 failed")
        sys.exit(0)
    test_g_a_z_reach_the_physical_pixel_of_a_scale_2_output.make_desktop = (
        lambda: KwinDesktop(2560, 1440, 2))
    # It starts sessions of its own, with KWin's check on.
    test_kwin_grants_its_fake_input_through_the_menu_entry.make_desktop = lambda: NoDesktop()
    _, failed = run_file(
        [test_activate_opens_the_overlay_and_g_a_z_click_the_grid_point_at_scale_1,
         test_escape_closes_the_overlay_without_a_click,
         test_shift_with_the_last_key_right_clicks_the_grid_point,
         test_a_button_held_for_a_drag_is_released_when_the_program_ends,
         test_g_a_z_reach_the_physical_pixel_of_a_scale_2_output,
         test_kwin_grants_its_fake_input_through_the_menu_entry],
        BUILD, lambda: KwinDesktop(1920, 1080, 1))
    sys.exit(1 if failed else 0)
