"""The Left Shift tap under KDE's compositor without a process per tap: the program, joined to
KWin's session bus, asks once whether it may add its kwinrc entry; the yes is typed on the test's
keyboard into the real question. KWin then calls the program's D-Bus method on a lone Shift tap,
and not on Shift with a click, a drag or the wheel, which still reach the witness (a long hold
it cannot tell from a tap). An entry of
the user's own is never replaced. Skipped, saying why, where kwin_wayland is not installed."""

import json
import os
import sys
import time

from headless_kwin import KWIN
from test_kwin import BTN_LEFT, BTN_RIGHT, KwinDesktop, Program, wait_for_keyboard_back
from wayland_clients import Witness
from wayland_harness import build_dir_from_arguments, run_file

BUILD = build_dir_from_arguments(sys.argv)
ENTRY = ("app.zentrivo.desktop,/app/zentrivo/desktop/Activation,"
         "app.zentrivo.desktop.Activation,Tap")


def wait_for_file_text(path, wanted, timeout=10):
    deadline = time.monotonic() + timeout
    while True:
        text = open(path).read() if os.path.exists(path) else ""
        if wanted(text):
            return text
        assert time.monotonic() < deadline, f"{path} holds {text!r}"
        time.sleep(0.1)


def asked_and_answered_yes(test):
    def run(desktop):
        program = Program(desktop, activation="ask")
        try:
            # The question is the newest window and has the keyboard: Return answers yes.
            wait_for_file_text(program.log_path, lambda text: "Unable to observe" in text)
            time.sleep(1.5)
            desktop.keyboard.type("Return")
            record = json.loads(wait_for_file_text(program.activation_record,
                                                   lambda text: "granted" in text))
            assert record == {"answer": "granted", "kwinrc_shift": ENTRY}, record
            assert f"Shift={ENTRY}" in open(program.kwinrc).read()
            desktop.open_witness()
            test(desktop, program)
        except Exception as error:
            raise AssertionError(f"{error}\n{program.log_tail()}") from error
        finally:
            program.stop()
    run.__name__ = test.__name__
    return run


def tap_opens(desktop):
    witness = desktop.witness
    witness.take()
    desktop.keyboard.type("Shift_L")
    witness.wait_for(lambda event: event.text == "keyboard leave", what="the overlay")
    desktop.keyboard.type("Escape")
    wait_for_keyboard_back(witness)
    time.sleep(0.3)


@asked_and_answered_yes
def test_after_one_yes_a_lone_shift_tap_opens_the_overlay_through_kwins_dbus_call(desktop,
                                                                                   program):
    tap_opens(desktop)
    tap_opens(desktop)


@asked_and_answered_yes
def test_shift_with_a_click_a_drag_or_the_wheel_opens_nothing(desktop, program):
    witness = desktop.witness
    desktop.keyboard.type("move:300,200")
    cases = [
        ("a Shift-click", ["down:Shift_L", f"button:{BTN_LEFT}", "up:Shift_L"]),
        ("a Shift+right-click", ["down:Shift_L", f"button:{BTN_RIGHT}", "up:Shift_L"]),
        ("a Shift-drag", ["down:Shift_L", f"button-down:{BTN_LEFT}", "move:60,20",
                          f"button-up:{BTN_LEFT}", "up:Shift_L"]),
        ("a Shift+wheel turn", ["down:Shift_L", "wheel:1", "up:Shift_L"]),
        ("Shift+a", ["Shift_L+a"]),
        # Not a long hold: KWin's rule calls on the release however long Shift was held, and
        # tells the program nothing of the press (the notice says so).
    ]
    for name, steps in cases:
        witness.take()
        desktop.keyboard.type(*steps)
        events = witness.take(quiet=1.0)
        assert not [event for event in events if event.text == "keyboard leave"], (name, events)
        if "click" in name or "drag" in name:
            code = BTN_RIGHT if "right" in name else BTN_LEFT
            buttons = [(state, button) for state, button, _, _ in Witness.buttons(events)]
            assert buttons == [("press", code), ("release", code)], (name, events)
        if "wheel" in name:
            assert [event for event in events if event.words[:2] == ["pointer", "axis"]], events
    tap_opens(desktop)


def test_an_entry_of_the_users_own_is_kept_and_nothing_is_asked(desktop):
    own = "[ModifierOnlyShortcuts]\nShift=org.kde.krunner,/App,org.kde.krunner.App,display\n"
    config = os.path.join(desktop.kwin.folder, ".config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "kwinrc"), "w") as kwinrc:
        kwinrc.write(own)
    desktop.kwin.user.give(config)
    program = Program(desktop, activation="ask")
    try:
        wait_for_file_text(program.log_path, lambda text: "leaves KWin's settings alone" in text)
        # KWin writes kwinrc too (its tiles), but the user's Shift entry stands.
        kwinrc = open(program.kwinrc).read()
        assert "Shift=org.kde.krunner,/App,org.kde.krunner.App,display" in kwinrc, kwinrc
        assert ENTRY not in kwinrc, kwinrc
        assert not os.path.exists(program.activation_record)
    finally:
        program.stop()


def test_with_activation_off_the_programs_entry_is_taken_away(desktop):
    # A user who said yes once, then turned activation off: the entry the program wrote goes,
    # the rest of kwinrc stays.
    config = os.path.join(desktop.kwin.folder, ".config")
    folder = os.path.join(config, "app.zentrivo.desktop")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(config, "kwinrc"), "w") as kwinrc:
        kwinrc.write(f"[ModifierOnlyShortcuts]\nMeta=org.kde.plasmashell,/PlasmaShell,"
                     f"org.kde.PlasmaShell,activateLauncherMenu\nShift={ENTRY}\n")
    with open(os.path.join(folder, "desktop-activation.json"), "w") as record:
        json.dump({"answer": "granted", "kwinrc_shift": ENTRY}, record)
    with open(os.path.join(folder, "config.json"), "w") as settings:
        json.dump({"enabled": False}, settings)
    desktop.kwin.user.give(config)
    program = Program(desktop, activation="ask")
    try:
        kwinrc = wait_for_file_text(program.kwinrc, lambda text: ENTRY not in text)
        assert "Meta=org.kde.plasmashell,/PlasmaShell" in kwinrc, kwinrc
        record = json.loads(wait_for_file_text(program.activation_record,
                                               lambda text: "kwinrc_shift" not in text))
        assert record == {"answer": "granted"}, record
        assert "removed the Shift entry" in program.log_text(), program.log_text()
    finally:
        program.stop()


if __name__ == "__main__":
    if KWIN is None:
        print("SKIP: kwin_wayland is not installed (scripts/packages/tests.txt)")
        print("0 passed, 0 failed")
        sys.exit(0)
    _, failed = run_file(
        [test_after_one_yes_a_lone_shift_tap_opens_the_overlay_through_kwins_dbus_call,
         test_shift_with_a_click_a_drag_or_the_wheel_opens_nothing,
         test_an_entry_of_the_users_own_is_kept_and_nothing_is_asked,
         test_with_activation_off_the_programs_entry_is_taken_away],
        BUILD, lambda: KwinDesktop(1920, 1080, 1))
    sys.exit(1 if failed else 0)
