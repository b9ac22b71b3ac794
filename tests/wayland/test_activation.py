"""The Left Shift tap under headless sway with no process per tap: the program, never given a
binding, asks once whether it may set up its own through sway's IPC; the answer is typed on the
test's keyboard into the real question. Then a lone tap opens the overlay, while a Shift-click, a
Shift-drag, a Shift+wheel turn and a 700 ms hold open nothing and still reach the application.
A binding of the user's own is never replaced, and nothing is asked then."""

import json
import os
import subprocess
import sys
import time

from wayland_clients import Witness
from wayland_harness import Desktop, build_dir_from_arguments, run_file
from zentrivo_session import BTN_LEFT, BTN_RIGHT, Program

BUILD = build_dir_from_arguments(sys.argv)
SINGLE_OUTPUT = ((1920, 1080, 1),)
QUESTION_TITLE = "Zentrivo: the Left Shift tap"


def program_asking(test):
    """Runs `test(desktop, program)` with the program started without any binding, after the
    question was answered yes on the keyboard."""
    def run(desktop):
        program = Program(desktop, activation="ask")
        try:
            answer_the_question(desktop, program)
            test(desktop, program)
        except Exception as error:
            raise AssertionError(f"{error}\n{program.log_tail()}") from error
        finally:
            program.stop()
    run.__name__ = test.__name__
    run.make_desktop = lambda: Desktop(BUILD, outputs=SINGLE_OUTPUT)
    return run


def answer_the_question(desktop, program, key="Return"):
    witness = desktop.witness
    # The question is a window of its own. sway gives no focus to a new window behind a
    # fullscreen one (the witness): the user switches to it, as the test does.
    deadline = time.monotonic() + 15
    while True:
        result = subprocess.run(["swaymsg", f'[title="^{QUESTION_TITLE}$"] focus'],
                                env=desktop.sway.env, capture_output=True, text=True)
        if result.returncode == 0:
            break
        assert time.monotonic() < deadline, "no question came\n" + program.log_tail()
        time.sleep(0.2)
    witness.wait_for(lambda event: event.text == "keyboard leave",
                     what="the question to take the keyboard")
    desktop.keyboard.type(key)
    witness.wait_for(lambda event: event.text == "keyboard enter",
                     what="the keyboard back after the answer")
    with open(program.activation_record) as record:
        return json.load(record)


def wait_for_bindings(desktop):
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        if "zentrivo-shift-released" in desktop.sway.log_tail(400):
            return
        time.sleep(0.1)


def assert_tap_opens(desktop):
    witness = desktop.witness
    witness.take()
    desktop.keyboard.type("Shift_L")
    witness.wait_for(lambda event: event.text == "keyboard leave", what="the overlay")
    desktop.keyboard.type("Escape")
    witness.wait_for(lambda event: event.text == "keyboard enter", what="the keyboard back")
    time.sleep(0.3)


def assert_opens_nothing(desktop, *steps):
    """Types the steps and answers what the witness received; the overlay never took the
    keyboard."""
    witness = desktop.witness
    witness.take()
    desktop.keyboard.type(*steps)
    events = witness.take(quiet=1.0)
    assert not [event for event in events if event.text == "keyboard leave"], (steps, events)
    return events


@program_asking
def test_after_one_yes_the_tap_opens_the_overlay_through_sways_ipc(desktop, program):
    with open(program.activation_record) as record:
        assert json.load(record) == {"answer": "granted"}
    assert_tap_opens(desktop)
    # No process was started for the tap: the binding runs `nop`, the program hears sway's event.
    assert "zentrivo --activate" not in desktop.sway.log_tail(400)
    # A reload drops bindings made at run time; the program makes them again.
    desktop.sway.command("reload")
    time.sleep(1.0)
    assert_tap_opens(desktop)
    # The bindings end with the program: the Left Shift press reaches applications again.
    program.stop()
    desktop.witness.take()
    desktop.keyboard.type("Shift_L")
    assert ("press", "Shift_L") in Witness.keys(desktop.witness.take()), "a binding stayed"


@program_asking
def test_shift_with_a_click_a_drag_the_wheel_or_a_long_hold_opens_nothing(desktop, program):
    witness = desktop.witness
    desktop.keyboard.type("move:400,300")
    witness.take()
    cases = [
        ("a Shift-click", ["down:Shift_L", f"button:{BTN_LEFT}", "up:Shift_L"]),
        ("a Shift+right-click", ["down:Shift_L", f"button:{BTN_RIGHT}", "up:Shift_L"]),
        ("a Shift-drag", ["down:Shift_L", f"button-down:{BTN_LEFT}", "move:60,20",
                          f"button-up:{BTN_LEFT}", "up:Shift_L"]),
        ("a Shift+wheel turn", ["down:Shift_L", "wheel:1", "up:Shift_L"]),
        ("a 700 ms hold", ["down:Shift_L", "sleep:700", "up:Shift_L"]),
        ("Shift+a", ["Shift_L+a"]),
    ]
    for name, steps in cases:
        events = assert_opens_nothing(desktop, *steps)
        # The application still gets what was typed and clicked, Shift included.
        if "click" in name or "drag" in name:
            buttons = [(state, code) for state, code, _, _ in Witness.buttons(events)]
            code = BTN_RIGHT if "right" in name else BTN_LEFT
            assert buttons == [("press", code), ("release", code)], (name, events)
            # Shift is held for the application (sway's binding of the Left Shift press keeps
            # the key's own press event, not the modifier state).
            first_button = next(event for event in events if event.words[:2] == ["pointer", "button"])
            shifted = [event for event in events if event.words[:2] == ["modifiers", "1"]]
            assert shifted and shifted[0].time <= first_button.time, (name, events)
        if "drag" in name:
            assert [event for event in events if event.words[:2] == ["pointer", "motion"]], events
        if "wheel" in name:
            assert [event for event in events if event.words[:2] == ["pointer", "axis"]], events
        if name == "Shift+a":
            assert ("press", "A") in Witness.keys(events) or \
                ("press", "a") in Witness.keys(events), events
    # And a lone tap right after still opens it.
    assert_tap_opens(desktop)


def test_a_no_is_kept_and_nothing_is_bound(desktop):
    program = Program(desktop, activation="ask")
    try:
        assert answer_the_question(desktop, program, key="Escape") == {"answer": "declined"}
        assert_opens_nothing(desktop, "Shift_L")
        assert "to sway for this session" not in program.output(), program.output()
    finally:
        program.stop()


test_a_no_is_kept_and_nothing_is_bound.make_desktop = lambda: Desktop(BUILD, outputs=SINGLE_OUTPUT)


def test_a_users_own_release_binding_is_left_alone_and_nothing_is_asked(desktop):
    marker = os.path.join(desktop.sway.folder, "users-binding-ran")
    program = Program(desktop, activation="ask")
    try:
        desktop.witness.take()
        time.sleep(3)
        events = desktop.witness.take()
        assert not [event for event in events if event.text == "keyboard leave"], \
            "a question despite the user's binding"
        desktop.keyboard.type("Shift_L")
        deadline = time.monotonic() + 5
        while not os.path.exists(marker):
            assert time.monotonic() < deadline, "the user's own binding no longer runs"
            time.sleep(0.05)
        assert "sway's config already binds the release of Left Shift" in program.output()
    finally:
        program.stop()


test_a_users_own_release_binding_is_left_alone_and_nothing_is_asked.make_desktop = \
    lambda: Desktop(BUILD, outputs=SINGLE_OUTPUT,
                    release_shift_command="touch users-binding-ran")


def test_with_activation_off_nothing_is_bound(desktop):
    # A user who said yes once, then turned activation off: the next start binds nothing.
    program = Program(desktop, activation="granted", settings={"enabled": False})
    try:
        assert_opens_nothing(desktop, "Shift_L")
        assert "to sway for this session" not in program.output(), program.output()
    finally:
        program.stop()


test_with_activation_off_nothing_is_bound.make_desktop = lambda: Desktop(BUILD,
                                                                         outputs=SINGLE_OUTPUT)


def test_a_recorded_combination_is_bound_and_opens_the_overlay(desktop):
    program = Program(desktop, activation="granted",
                      settings={"enabled": True, "activation_shortcut": "Ctrl+Alt+K"})
    try:
        # The lone tap is not the activation now.
        assert_opens_nothing(desktop, "Shift_L")
        witness = desktop.witness
        witness.take()
        desktop.keyboard.type("Control_L+Alt_L+k")
        witness.wait_for(lambda event: event.text == "keyboard leave", what="the overlay")
        assert "added 1 binding to sway" in program.output(), program.output()
    finally:
        program.stop()


test_a_recorded_combination_is_bound_and_opens_the_overlay.make_desktop = \
    lambda: Desktop(BUILD, outputs=SINGLE_OUTPUT)


if __name__ == "__main__":
    _, failed = run_file([test_after_one_yes_the_tap_opens_the_overlay_through_sways_ipc,
                          test_shift_with_a_click_a_drag_the_wheel_or_a_long_hold_opens_nothing,
                          test_a_no_is_kept_and_nothing_is_bound,
                          test_with_activation_off_nothing_is_bound,
                          test_a_recorded_combination_is_bound_and_opens_the_overlay,
                          test_a_users_own_release_binding_is_left_alone_and_nothing_is_asked],
                         BUILD)
    sys.exit(1 if failed else 0)
