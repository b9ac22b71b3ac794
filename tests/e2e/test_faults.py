"""Faults the program must survive and explain: no tray host, a settings folder it may not
write, what an interrupted save left behind, a start that cannot register its combination or
write its sign-in entry, an X server without XInput, a Wayland session, no display at all; and
the words a Linux user reads on the settings page."""

import json
import os
import subprocess
import sys

from harness import run, run_file, wait_until

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
PROGRAM = os.path.join(BUILD, "src/platform/linux/zentrivo")
SCREENSHOTS = os.path.join(BUILD, "e2e-screenshots")

WAYLAND_NOTICE = ("This is a Wayland session: Zentrivo works with X11 applications only, and "
                  "cannot see keys typed into Wayland applications nor move the pointer over "
                  "them.")
NO_TRAY = ("No tray is running on this desktop (no StatusNotifier watcher on the session bus), "
           "so Zentrivo's tray icon is not shown; start Zentrivo again to open its settings.")

# Points of the settings page, from the settings window's top left corner (the page opens on
# "Activation shortcuts"): the save button, the footer's message and the notice line on top.
SAVE_BUTTON = (815, 407)
SAVE_MESSAGE = (700, 407)
NOTICE = (420, 52)
# The navigation's entries, and on "General" the start-at-sign-in switch's caption; on "About"
# its description.
GENERAL, ABOUT = (62, 118), (54, 462)
SIGN_IN_CAPTION = (380, 434)
ABOUT_DESCRIPTION = (400, 150)


def settings_point(app, offset):
    left, top = app.settings()[:2]
    return left + offset[0], top + offset[1]


def bring_settings_forward(display, app):
    # Without a window manager a click gives no focus: raise and focus it as a desktop would.
    settings = app.window("Zentrivo Settings")
    display.xdotool("windowraise", str(settings))
    display.xdotool("windowfocus", "--sync", str(settings))


def select_g_a_z(scenario):
    display = scenario.display
    scenario.window.focus_and_raise()
    display.move_pointer(100, 100)
    scenario.app.open_overlay_with_left_shift()
    # At a person's pace: the overlay page draws each level before the next key.
    display.key("g", "a", "z", delay=100)
    wait_until(lambda: display.pointer() == (778, 390), timeout=15, what="the pointer at 778 390")
    lines = scenario.window.wait_for_buttons(2)
    assert [line for line in lines if line.startswith("button")] == [
        "button press 1 at 778 390", "button release 1 at 778 390"], lines


def wait_for_text(read, wanted, what):
    """Reads text from the screen until it is what the test wants: the page renders in its own
    process, a moment after the input that asked for it."""
    seen = []

    def matches():
        seen.append(read())
        return wanted(seen[-1])

    try:
        wait_until(matches, timeout=15, interval=0.5, what=what)
    except AssertionError as error:
        raise AssertionError(f"{error}; last read: {seen[-1:]!r}") from None


def shown_window(display, title):
    for window in display.window_ids(title):
        if display.geometry(window)[4]:
            return window
    return None


def tray_watcher_present(env):
    reply = run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
                "org.kde.StatusNotifierWatcher", env=env)
    return "true" in reply


def test_without_a_tray_host_everything_else_works(scenario):
    app = scenario.app.start()
    assert not tray_watcher_present(app.env), "a tray host runs on the test bus"
    assert NO_TRAY in app.output(), app.output()
    select_g_a_z(scenario)
    scenario.app.wait_overlay_hidden()
    # The menu is still published, so a panel that starts later can show it.
    assert "Exit Zentrivo" in app.tray_items()[1]
    second = app.start_second_copy()
    assert second.returncode == 0, second
    assert app.settings()[4]


def unwritable(path):
    """Read-only for everyone, root included once it has given up overriding permissions."""
    os.chmod(path, 0o555)


def without_permission_override():
    # Root writes anywhere whatever the modes say; the program then runs without that right.
    if os.geteuid() != 0:
        return ()
    return ("setpriv", "--bounding-set", "-dac_override,-dac_read_search", "--")


def test_an_unwritable_settings_folder_refuses_the_save_and_keeps_the_file(scenario):
    display, app = scenario.display, scenario.app
    app.wrapper = list(without_permission_override())
    folder = os.path.dirname(app.config_file)
    os.makedirs(folder)
    saved = json.dumps({"enabled": True, "activation_shortcut": "LeftShift",
                        "continuous_mode": False, "text_size": 20}, indent=2)
    with open(app.config_file, "w") as file:
        file.write(saved)
    unwritable(folder)
    try:
        app.start()
        bring_settings_forward(display, app)

        def save_and_read_the_footer():
            # A click the page was not ready for is lost; saving again is harmless here.
            display.move_pointer(*settings_point(app, SAVE_BUTTON))
            display.xdotool("click", "1")
            return display.select_text_at(*settings_point(app, SAVE_MESSAGE))

        wait_for_text(save_and_read_the_footer,
                      lambda text: "Permission denied (os error 13)" in text,
                      "the refusal in the page's footer")
        os.makedirs(SCREENSHOTS, exist_ok=True)
        display.screenshot(os.path.join(SCREENSHOTS, "unwritable-settings-folder.png"))
        with open(app.config_file) as file:
            assert file.read() == saved
        assert sorted(os.listdir(folder)) == ["config.json"], os.listdir(folder)
        # The program goes on working.
        select_g_a_z(scenario)
    finally:
        os.chmod(folder, 0o755)


def test_a_save_removes_what_an_interrupted_save_left_and_nothing_else(scenario):
    display, app = scenario.display, scenario.app
    folder = os.path.dirname(app.config_file)
    os.makedirs(folder)
    # The temporary file of a save whose process was killed part-way, and a file of the user's.
    ended = subprocess.Popen(["true"])
    ended.wait()
    leftover = f".config.json.tmp-{ended.pid}-0"
    for name in (leftover, "notes.txt"):
        with open(os.path.join(folder, name), "w") as file:
            file.write('{"enabled": tr')
    app.start()
    bring_settings_forward(display, app)
    display.move_pointer(*settings_point(app, SAVE_BUTTON))
    display.xdotool("click", "1")
    wait_until(lambda: os.path.exists(app.config_file), what="the settings saved")
    assert sorted(os.listdir(folder)) == ["config.json", "notes.txt"], os.listdir(folder)


def test_a_combination_another_program_holds_stops_the_start_with_a_dialog(scenario):
    display = scenario.display
    holder = subprocess.Popen([os.path.join(BUILD, "tests/e2e/zentrivo-key-holder"), "k"],
                              env=display.env, stdout=subprocess.PIPE, text=True)
    try:
        assert holder.stdout.readline().strip() == "holding"
        app = scenario.app
        os.makedirs(os.path.dirname(app.config_file))
        with open(app.config_file, "w") as file:
            json.dump({"activation_shortcut": "Ctrl+Alt+K", "launch_at_startup": False}, file)
        app.launch()
        # The tray's stand-in icon window bears the same name; the dialog is the one shown.
        dialog = wait_until(lambda: shown_window(display, "Zentrivo"), timeout=20,
                            what="the dialog shown")
        expected = ('Zentrivo could not start: "Ctrl+Alt+K" is already taken by another program '
                    '(X error BadAccess)')
        wait_until(lambda: expected in app.output(), what="the reason on standard error")
        assert app.process.poll() is None, "the program ended before the dialog was closed"
        settings = app.window("Zentrivo Settings")
        assert settings is None or not display.geometry(settings)[4], "settings window shown"
        os.makedirs(SCREENSHOTS, exist_ok=True)
        display.screenshot(os.path.join(SCREENSHOTS, "start-failure-dialog.png"))
        display.xdotool("windowfocus", "--sync", str(dialog))
        display.key("Return")
        assert app.wait_exit(timeout=10) == 1
    finally:
        holder.kill()
        holder.wait()


def test_an_unwritable_autostart_folder_stops_the_start_naming_the_entry_file(scenario):
    display, app = scenario.display, scenario.app
    app.wrapper = list(without_permission_override())
    os.makedirs(os.path.dirname(app.config_file))
    with open(app.config_file, "w") as file:
        json.dump({"launch_at_startup": True}, file)
    autostart = os.path.join(app.home, "config", "autostart")
    os.makedirs(autostart)
    unwritable(autostart)
    try:
        app.launch()
        dialog = wait_until(lambda: shown_window(display, "Zentrivo"), timeout=20,
                            what="the dialog shown")
        expected = ("Zentrivo could not start: Unable to update the sign-in autostart file "
                    f"{autostart}/app.zentrivo.desktop.desktop: Permission denied\n")
        wait_until(lambda: expected in app.output(), what="the reason on standard error")
        os.makedirs(SCREENSHOTS, exist_ok=True)
        display.screenshot(os.path.join(SCREENSHOTS, "autostart-failure-dialog.png"))
        display.xdotool("windowfocus", "--sync", str(dialog))
        display.key("Return")
        assert app.wait_exit(timeout=10) == 1
        assert os.listdir(autostart) == []
    finally:
        os.chmod(autostart, 0o755)


def test_in_a_wayland_session_it_says_so_and_serves_x11_applications(scenario):
    display, app = scenario.display, scenario.app
    app.env.update(WAYLAND_DISPLAY="wayland-0", XDG_SESSION_TYPE="wayland")
    app.start()
    assert WAYLAND_NOTICE in app.output(), app.output()
    bring_settings_forward(display, app)
    os.makedirs(SCREENSHOTS, exist_ok=True)
    display.screenshot(os.path.join(SCREENSHOTS, "wayland-session-notice.png"))
    wait_for_text(lambda: display.select_text_at(*settings_point(app, NOTICE)),
                  lambda text: text.strip() == WAYLAND_NOTICE, "the notice on the page")
    select_g_a_z(scenario)


def test_the_settings_page_speaks_of_linux_not_windows(scenario):
    display, app = scenario.display, scenario.app
    app.start()
    bring_settings_forward(display, app)

    def read_at(section, point):
        display.move_pointer(*settings_point(app, section))
        display.xdotool("click", "1")
        return display.select_text_at(*settings_point(app, point))

    wait_for_text(lambda: read_at(GENERAL, SIGN_IN_CAPTION),
                  lambda text: text.startswith("Launch at sign-in"), "the sign-in switch")
    wait_for_text(lambda: read_at(ABOUT, ABOUT_DESCRIPTION),
                  lambda text: text.startswith("A Linux keyboard mouse controller"),
                  "the description")
    os.makedirs(SCREENSHOTS, exist_ok=True)
    display.screenshot(os.path.join(SCREENSHOTS, "settings-about-on-linux.png"))
    # Nothing was saved by reading: the switch the selection clicked stays the page's own.
    assert not os.path.exists(app.config_file)


def test_an_x_server_without_xinput_stops_the_start_naming_it(scenario):
    display, app = scenario.display, scenario.app
    # Xvfb cannot leave XInput out; the stand-in hides it from the program alone.
    app.env["LD_PRELOAD"] = os.path.abspath(
        os.path.join(BUILD, "tests/e2e/libzentrivo-without-xinput.so"))
    app.launch()
    dialog = wait_until(lambda: shown_window(display, "Zentrivo"), timeout=20,
                        what="the dialog shown")
    expected = ("Zentrivo could not start: Unable to install the XInput2 keyboard hook: the X "
                "server has no XInputExtension\n")
    wait_until(lambda: expected in app.output(), what="the reason on standard error")
    assert "Windows" not in app.output(), app.output()
    os.makedirs(SCREENSHOTS, exist_ok=True)
    display.screenshot(os.path.join(SCREENSHOTS, "no-xinput-dialog.png"))
    display.xdotool("windowfocus", "--sync", str(dialog))
    display.key("Return")
    assert app.wait_exit(timeout=10) == 1


def test_without_a_display_it_exits_with_a_clear_message_and_status_1(scenario):
    base = {key: value for key, value in scenario.app.env.items() if key != "DISPLAY"}
    cases = [
        ({}, "failed to build Zentrivo: No X display is set (DISPLAY is empty); Zentrivo needs "
             "an X11 session"),
        ({"WAYLAND_DISPLAY": "wayland-0", "XDG_SESSION_TYPE": "wayland"},
         "failed to build Zentrivo: This Wayland session offers no X display (DISPLAY is not "
         "set; is XWayland switched off?), and Zentrivo works through X11 only"),
        ({"DISPLAY": ":9999"}, 'failed to build Zentrivo: Unable to open the X display ":9999"; '
                               "Zentrivo needs an X11 session or XWayland"),
    ]
    for extra, message in cases:
        result = subprocess.run([PROGRAM], env=dict(base, **extra), capture_output=True, text=True,
                                timeout=20)
        assert result.returncode == 1, (extra, result)
        assert message in result.stderr, (extra, result.stderr)


TESTS = [
    test_without_a_tray_host_everything_else_works,
    test_an_unwritable_settings_folder_refuses_the_save_and_keeps_the_file,
    test_a_save_removes_what_an_interrupted_save_left_and_nothing_else,
    test_a_combination_another_program_holds_stops_the_start_with_a_dialog,
    test_an_unwritable_autostart_folder_stops_the_start_naming_the_entry_file,
    test_in_a_wayland_session_it_says_so_and_serves_x11_applications,
    test_the_settings_page_speaks_of_linux_not_windows,
    test_an_x_server_without_xinput_stops_the_start_naming_it,
    test_without_a_display_it_exits_with_a_clear_message_and_status_1,
]

if __name__ == "__main__":
    # Each test starts the program itself, in the circumstances it is about.
    sys.exit(1 if run_file(TESTS, BUILD, start=False)[1] else 0)
