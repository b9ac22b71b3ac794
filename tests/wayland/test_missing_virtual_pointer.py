"""A compositor without the wlroots virtual pointer: headless sway seen through a socket that
withholds zwlr_virtual_pointer_manager_v1 from the registry (registry_filter.py), with no
Xwayland to fall back on. The program says, on standard error and in a dialog on the
compositor, which protocol is missing and what it would fall back to, and ends once the dialog
is closed instead of hanging."""

import os
import sys
import time

from headless_sway import wait_until
from registry_filter import RegistryFilter
from wayland_harness import build_dir_from_arguments, run_file
from zentrivo_session import Program

BUILD = build_dir_from_arguments(sys.argv)
HIDDEN = "zwlr_virtual_pointer_manager_v1"
FAILED_START = "Zentrivo could not start: "


def titled(sway, title):
    """The windows of sway's tree with that title."""
    found = []

    def walk(node):
        if node.get("name") == title and node.get("type") in ("con", "floating_con"):
            found.append(node)
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child)

    walk(sway.swaymsg(message_type="get_tree"))
    return found


def test_without_the_virtual_pointer_a_dialog_names_it_and_the_fallback(desktop):
    sway = desktop.sway
    # A fullscreen window would cover the dialog (sway keeps it in front), so the witness goes.
    desktop.witness.stop()
    filtered = RegistryFilter(os.path.join(sway.runtime, "wayland-filtered"),
                              sway.env["WAYLAND_DISPLAY"], [HIDDEN],
                              owner=(sway.user.uid, sway.user.gid))
    program = None
    try:
        program = Program(desktop, display=filtered.path, wait=False)
        wait_until(lambda: FAILED_START in program.output() or program.process.poll() is not None,
                   timeout=20, what="the program to report its failed start")
        message = next(line for line in program.output().splitlines() if FAILED_START in line)
        assert HIDDEN in message, f"the message does not name {HIDDEN}: {message}"
        assert "Xwayland" in message or "XWayland" in message, \
            f"the message does not name the fallback: {message}"
        wait_until(lambda: titled(sway, "Zentrivo"), timeout=10, what="the dialog on sway")
        shots = os.environ.get("ZENTRIVO_DIALOG_SHOT")
        if shots:
            sway.screenshot(shots)
        assert program.process.poll() is None, "the program ended without waiting for the dialog"
        time.sleep(0.3)
        desktop.keyboard.type("Return")
        assert program.process.wait(10) == 1, program.process.returncode
    finally:
        if program is not None:
            program.stop()
        filtered.stop()


if __name__ == "__main__":
    _, failed = run_file([test_without_the_virtual_pointer_a_dialog_names_it_and_the_fallback],
                         BUILD)
    sys.exit(1 if failed else 0)
