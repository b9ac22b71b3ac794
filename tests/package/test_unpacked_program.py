"""The program as the Debian package installs it, unpacked into a scratch folder: it starts
under Xvfb, does the first selection, and names its own path in the sign-in entry.
Usage: test_unpacked_program.py <build-dir> <unpacked-package-root>"""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import Zentrivo, run, run_file, wait_until  # noqa: E402

UNPACKED = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else ""


def test_left_shift_g_a_z_moves_to_778_390_and_clicks_once(scenario):
    scenario.display.move_pointer(100, 100)
    scenario.app.open_overlay_with_left_shift()
    scenario.display.key("g", "a", "z")
    wait_until(lambda: scenario.display.pointer() == (778, 390), what="the pointer at 778 390")
    lines = scenario.window.wait_for_buttons(2)
    buttons = [line for line in lines if line.startswith("button")]
    assert buttons == ["button press 1 at 778 390", "button release 1 at 778 390"], lines
    scenario.app.wait_overlay_hidden()
    assert scenario.display.focused_window() == scenario.window.id


def test_the_menu_entry_claims_the_programs_windows(scenario):
    # Desktops tie a window to its menu entry (name, icon) by the class in WM_CLASS.
    with open(os.path.join(UNPACKED, "usr/share/applications/app.zentrivo.desktop.desktop")) as f:
        entry = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
    for title in ("Zentrivo Settings", "Zentrivo Overlay"):
        window = scenario.app.window(title)
        wm_class = run("xprop", "-id", str(window), "WM_CLASS", env=scenario.display.env)
        assert wm_class.endswith(f'", "{entry["StartupWMClass"]}"'), (title, wm_class, entry)


def test_launch_at_sign_in_starts_the_program_from_where_it_is_installed(scenario):
    # A fresh start with the setting already on: the start-up writes the sign-in entry.
    program = scenario.app.program
    scenario.app.stop()
    scenario.app = app = Zentrivo(scenario.display, program)
    os.makedirs(os.path.dirname(app.config_file))
    with open(app.config_file, "w") as file:
        json.dump({"launch_at_startup": True}, file)
    autostart = os.path.join(app.home, "config", "autostart")
    # An entry of an earlier build under the old name goes when the program writes its own.
    os.makedirs(autostart)
    with open(os.path.join(autostart, "Zentrivo.desktop"), "w") as file:
        file.write("[Desktop Entry]\nType=Application\nName=Zentrivo\nExec=/old/zentrivo\n")
    app.start()
    entry = os.path.join(autostart, "app.zentrivo.desktop.desktop")
    wait_until(lambda: os.path.exists(entry), what="the sign-in entry")
    with open(entry) as file:
        lines = file.read().splitlines()
    assert f'Exec="{program}"' in lines, lines
    assert sorted(os.listdir(autostart)) == ["app.zentrivo.desktop.desktop"], \
        os.listdir(autostart)


if __name__ == "__main__":
    build = sys.argv[1]
    tests = [test_left_shift_g_a_z_moves_to_778_390_and_clicks_once,
             test_the_menu_entry_claims_the_programs_windows,
             test_launch_at_sign_in_starts_the_program_from_where_it_is_installed]
    sys.exit(1 if run_file(tests, build, program=os.path.join(UNPACKED, "usr/bin/zentrivo"))[1]
             else 0)
