"""The lone Left Shift tap borrows GNOME's Locate Pointer, so the program asks first: nothing of
the user's settings changes and the tap opens nothing until they say yes (once, remembered), and
with activation turned off in Zentrivo's settings Locate Pointer is never taken."""

import sys

from gnome_harness import WITNESS_APP_ID, GnomeDesktop, GnomeProgram
from headless_sway import wait_until
from wayland_harness import build_dir_from_arguments, run_file

BUILD = build_dir_from_arguments(sys.argv)
QUESTION_TITLE = "Zentrivo"
TAKEN = "true Shift_L"


def test_locate_pointer_is_taken_only_after_the_users_yes(desktop):
    users_own = desktop.locate_pointer_settings()
    program = GnomeProgram(desktop, consent=None)
    try:
        wait_until(lambda: desktop.has_window(QUESTION_TITLE), timeout=10,
                   what="the question about Locate Pointer")
        assert desktop.locate_pointer_settings() == users_own, "taken before the answer"
        assert desktop.tap_opens_nothing(), "the tap opened the overlay before the answer"
        desktop.focus(title=QUESTION_TITLE)
        desktop.type("Return")
        wait_until(lambda: desktop.locate_pointer_settings() == TAKEN, timeout=5,
                   what="Locate Pointer taken after the yes")
        with open(program.consent_file) as file:
            assert file.read() == "yes\n", "the answer was not kept"
        desktop.focus(WITNESS_APP_ID)
        desktop.open_overlay()
        desktop.type("Escape")
    except Exception as error:
        raise AssertionError(f"{error}\n{program.log_tail()}") from error
    finally:
        program.stop()


def test_with_activation_turned_off_locate_pointer_stays_the_users(desktop):
    users_own = desktop.locate_pointer_settings()
    program = GnomeProgram(desktop, config={"enabled": False})
    try:
        assert desktop.tap_opens_nothing(), \
            f"the tap opened the overlay while switched off: {desktop.overlay()} {desktop.modal()}"
        assert desktop.locate_pointer_settings() == users_own, \
            f"Locate Pointer taken while switched off: {desktop.locate_pointer_settings()}"
    except Exception as error:
        raise AssertionError(f"{error}\n{program.log_tail()}") from error
    finally:
        program.stop()


if __name__ == "__main__":
    _, failed = run_file([test_locate_pointer_is_taken_only_after_the_users_yes,
                          test_with_activation_turned_off_locate_pointer_stays_the_users],
                         BUILD, make_desktop=lambda: GnomeDesktop(BUILD))
    sys.exit(1 if failed else 0)
