"""The program's own process draws without GL: no Mesa driver and no LLVM may be mapped in it,
while the WebKit processes it starts get the environment exactly as the user left it (the web
process needs its EGL display, and a variable the user set reaches it unchanged)."""

import os
import re
import sys

from harness import run_file, wait_until

# What loading Mesa's GL drivers maps: the vendor libraries, the DRI driver, LLVM.
GL_DRIVER_FILES = re.compile(r"/(libEGL_mesa|libGLX_mesa|libLLVM|[a-z0-9_]+_dri)[^/]*\.so")
# What the program sets for GTK's start and takes away again.
OWN_VARIABLES = ("GDK_GL", "__EGL_VENDOR_LIBRARY_FILENAMES")


def webkit_children(parent):
    """{pid: name} of the WebKit processes the program started."""
    found = {}
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{entry}/comm") as comm:
                name = comm.read().strip()
        except (OSError, IndexError):
            continue
        if int(fields[1]) == parent and name.startswith("WebKit"):
            found[int(entry)] = name
    return found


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
    wait_until(lambda: len(webkit_children(scenario.app.process.pid)) >= 2, timeout=20,
               what="the web and network processes")
    return webkit_children(scenario.app.process.pid)


def test_no_gl_driver_in_the_program_and_the_children_see_the_users_environment(scenario):
    children = started_with_web_process(scenario)
    assert mapped_gl_drivers(scenario.app.process.pid) == [], \
        mapped_gl_drivers(scenario.app.process.pid)
    for pid, name in children.items():
        leaked = [name for name in OWN_VARIABLES if name in environment(pid)]
        assert leaked == [], f"{name} inherited {leaked}"
    # The web process keeps its EGL display and serves the overlay's page.
    scenario.window.focus_and_raise()
    scenario.app.open_overlay_with_left_shift()
    assert set(webkit_children(scenario.app.process.pid)) == set(children)
    assert "EGL" not in scenario.app.output(), scenario.app.output()


def test_a_variable_the_user_set_is_kept_for_every_process(scenario):
    children = started_with_web_process(scenario, {"GDK_GL": "always"})
    assert environment(scenario.app.process.pid).get("GDK_GL") == "always"
    for pid, name in children.items():
        assert environment(pid).get("GDK_GL") == "always", name
        assert "__EGL_VENDOR_LIBRARY_FILENAMES" not in environment(pid), name


if __name__ == "__main__":
    tests = [test_no_gl_driver_in_the_program_and_the_children_see_the_users_environment,
             test_a_variable_the_user_set_is_kept_for_every_process]
    sys.exit(1 if run_file(tests, sys.argv[1], start=False)[1] else 0)
