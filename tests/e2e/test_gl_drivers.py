"""The program's own process draws without GL: no Mesa driver and no LLVM may be mapped in it,
not after start and not after the overlay was used, while the WebKit processes it starts for the
settings page, at start and whenever the window is opened again, get the environment exactly as
the user left it (the web process needs its EGL display, and a variable the user set reaches it
unchanged)."""

import re
import sys

from harness import run_file, wait_until

# What loading Mesa's GL drivers maps: the vendor libraries, the DRI driver, LLVM.
GL_DRIVER_FILES = re.compile(r"/(libEGL_mesa|libGLX_mesa|libLLVM|[a-z0-9_]+_dri)[^/]*\.so")
# What the program sets for GTK's start and takes away again.
OWN_VARIABLES = ("GDK_GL", "__EGL_VENDOR_LIBRARY_FILENAMES")


def webkit_children(app):
    """{pid: name} of the WebKit processes the program started."""
    return {pid: name for pid, name in app.children().items() if name.startswith("WebKit")}


def mapped_gl_drivers(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return sorted({match.group(0) for match in GL_DRIVER_FILES.finditer(maps.read())})


def environment(pid):
    with open(f"/proc/{pid}/environ", "rb") as environ:
        pairs = environ.read().split(b"\0")
    return dict(pair.decode(errors="replace").split("=", 1) for pair in pairs if b"=" in pair)


def started_with_web_process(scenario, extra_env=None):
    scenario.app.env.update(extra_env or {})
    scenario.app.start()
    return wait_until(lambda: len(webkit_children(scenario.app)) >= 2 and
                      webkit_children(scenario.app), timeout=20,
                      what="the settings page's web and network processes")


def reopened_with_web_process(scenario):
    """The settings window closed and opened again from the tray: its page's new processes."""
    app = scenario.app
    app.close_settings()
    wait_until(lambda: not app.settings()[4], what="the settings window closed")
    before = set(webkit_children(app))
    app.click_tray_item("Open settings")
    return wait_until(lambda: {pid: name for pid, name in webkit_children(app).items()
                               if pid not in before and name.startswith("WebKitWebProces")},
                      timeout=20, what="the reopened page's web process")


def assert_own_variables_not_inherited(children):
    for pid, name in children.items():
        leaked = [name for name in OWN_VARIABLES if name in environment(pid)]
        assert leaked == [], f"{name} inherited {leaked}"


def test_no_gl_driver_in_the_program_and_the_children_see_the_users_environment(scenario):
    app = scenario.app
    assert_own_variables_not_inherited(started_with_web_process(scenario))
    assert mapped_gl_drivers(app.process.pid) == [], mapped_gl_drivers(app.process.pid)
    # The overlay is the program's own drawing: using it loads no driver either.
    scenario.window.focus_and_raise()
    app.open_overlay_with_left_shift()
    scenario.display.key("Escape")
    app.wait_overlay_hidden()
    assert_own_variables_not_inherited(reopened_with_web_process(scenario))
    assert mapped_gl_drivers(app.process.pid) == [], mapped_gl_drivers(app.process.pid)
    assert "EGL" not in app.output(), app.output()


def test_a_variable_the_user_set_is_kept_for_every_process(scenario):
    def assert_kept(children):
        for pid, name in children.items():
            assert environment(pid).get("GDK_GL") == "always", name
            assert "__EGL_VENDOR_LIBRARY_FILENAMES" not in environment(pid), name

    assert_kept(started_with_web_process(scenario, {"GDK_GL": "always"}))
    assert environment(scenario.app.process.pid).get("GDK_GL") == "always"
    assert_kept(reopened_with_web_process(scenario))


if __name__ == "__main__":
    tests = [test_no_gl_driver_in_the_program_and_the_children_see_the_users_environment,
             test_a_variable_the_user_set_is_kept_for_every_process]
    sys.exit(1 if run_file(tests, sys.argv[1], start=False)[1] else 0)
