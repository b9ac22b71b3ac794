"""Zentrivo's Shell extension obeys the Zentrivo program alone: any other caller on the session
bus (gdbus here, as the same user) is refused every method, before the program registers and
while it runs, and neither moves the pointer nor shows anything. When the program ends, the
extension lets go of everything it held for it, the user's Locate Pointer settings included."""

import subprocess
import sys

from gnome_harness import GnomeDesktop, GnomeProgram
from headless_sway import wait_until
from wayland_harness import build_dir_from_arguments, run_file

BUILD = build_dir_from_arguments(sys.argv)
BRIDGE = ["--dest", "org.gnome.Shell", "--object-path", "/app/zentrivo/ShellBridge"]
REFUSED = "app.zentrivo.ShellBridge.Refused"

# (method, its arguments as gdbus takes them).
CALLS = [
    ("Register", []),
    ("MovePointer", ["300", "200"]),
    ("PointerButton", ["1", "true"]),
    ("Show", ["0", "0", "1920", "1080"]),
    ("Hide", []),
    ("WatchTap", ["true"]),
    ("GetLayout", []),
    ("Scroll", ["false", "3"]),
]


def pointer(desktop):
    return desktop.shell.eval("global.get_pointer().slice(0, 2).join(' ')")


def foreign_calls(desktop):
    """The calls that were not refused, with what they answered."""
    answered = []
    for method, arguments in CALLS:
        result = desktop.shell.gdbus("call", "--session", *BRIDGE, "--method",
                                     f"app.zentrivo.ShellBridge.{method}", *arguments,
                                     check=False)
        if result.returncode == 0 or REFUSED not in result.stderr:
            answered.append(f"{method}: {(result.stdout + result.stderr).strip()}")
    return answered


def check_refused(desktop, when):
    before = pointer(desktop)
    answered = foreign_calls(desktop)
    assert not answered, f"{when}, the extension answered another caller: {answered}"
    assert pointer(desktop) == before, f"{when}, another caller moved the pointer"
    overlay = desktop.overlay()
    assert not desktop.modal() and (overlay is None or not overlay[0]), \
        f"{when}, another caller showed the overlay"


def test_another_caller_is_refused_and_the_programs_end_releases_everything(desktop):
    # The session's user, which the shell, the program and gdbus run as, reads no input device.
    groups = subprocess.run(desktop.shell.user.command(["id", "-nG"]), capture_output=True,
                            text=True, timeout=10).stdout.split()
    assert "input" not in groups, f"the test user is in the input group: {groups}"
    user_settings = desktop.locate_pointer_settings()
    check_refused(desktop, "before the program started")
    program = GnomeProgram(desktop)
    try:
        client = program.bus_name()
        assert client, "the program did not register with the extension\n" + program.log_tail()
        # The program watches the tap through Locate Pointer while it runs.
        assert desktop.locate_pointer_settings() == "true Shift_L", desktop.locate_pointer_settings()
        check_refused(desktop, "while the program ran")
        assert program.bus_name() == client, "another caller took the program's place"
    finally:
        program.stop()
    wait_until(lambda: program.bus_name() is None, timeout=5,
               what="the extension to forget the ended program")
    assert desktop.locate_pointer_settings() == user_settings, \
        f"Locate Pointer stayed taken after the program ended: {desktop.locate_pointer_settings()}"
    check_refused(desktop, "after the program ended")


if __name__ == "__main__":
    _, failed = run_file([test_another_caller_is_refused_and_the_programs_end_releases_everything],
                         BUILD, make_desktop=lambda: GnomeDesktop(BUILD))
    sys.exit(1 if failed else 0)
