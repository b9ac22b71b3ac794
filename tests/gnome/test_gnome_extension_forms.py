"""The extension's two built forms, without a shell: the shell 43 form (the one the package ships
and the other GNOME tests run) and the ES-module form for GNOME Shell 45 and later, which no shell
here can load. Both must parse, and the 45+ form must import only modules those shells provide
and use none of the legacy `imports` object they no longer have."""

import os
import re
import shutil
import subprocess
import sys
import tempfile

from wayland_harness import build_dir_from_arguments

BUILD = build_dir_from_arguments(sys.argv)
FORMS = os.path.join(BUILD, "src/platform/linux/gnome/extension")

# What GNOME Shell 45-48 offer an extension: GObject introspection libraries of the shell's
# process, and the shell's own modules in its resource.
SHELL_45_IMPORTS = re.compile(
    r"^(gi://(Gio|GLib|GObject|Clutter|Cogl|St|Meta|Shell|Mtk)"
    r"|resource:///org/gnome/shell/(ui|misc|extensions)/[a-zA-Z/]+\.js)$")


def node_parses(path, module):
    """node's syntax check of the file, as a module or as a script; the error text or None."""
    folder = tempfile.mkdtemp(prefix="zentrivo-extension-")
    try:
        copy = os.path.join(folder, "extension." + ("mjs" if module else "cjs"))
        shutil.copyfile(path, copy)
        result = subprocess.run(["node", "--check", copy], capture_output=True, text=True,
                                timeout=60)
        return None if result.returncode == 0 else result.stderr.strip()
    finally:
        shutil.rmtree(folder)


def test_the_shell_43_form_parses_as_a_script():
    path = os.path.join(FORMS, "shell43", "extension.js")
    error = node_parses(path, module=False)
    assert error is None, error
    with open(path) as file:
        assert "function init(" in file.read(), "no init() for the legacy loader"


def test_the_shell_45_form_parses_and_imports_only_what_those_shells_provide():
    path = os.path.join(FORMS, "shell45", "extension.js")
    error = node_parses(path, module=True)
    assert error is None, error
    with open(path) as file:
        text = file.read()
    specifiers = re.findall(r"^import\s[^;]*?from\s+'([^']+)';", text, re.M)
    assert specifiers, "the 45+ form imports nothing"
    foreign = [name for name in specifiers if not SHELL_45_IMPORTS.match(name)]
    assert not foreign, f"imports those shells do not provide: {foreign}"
    legacy = re.findall(r"\bimports\.(gi|ui|misc)\b", text)
    assert not legacy, f"the legacy imports object, gone in 45: {legacy}"
    assert "export default class" in text, "no default export for the module loader"


def main():
    passed = failed = 0
    for test in (test_the_shell_43_form_parses_as_a_script,
                 test_the_shell_45_form_parses_and_imports_only_what_those_shells_provide):
        try:
            test()
            passed += 1
            print(f"PASS {test.__name__}", flush=True)
        except Exception as error:  # noqa: BLE001 - every failure is reported
            failed += 1
            print(f"FAIL {test.__name__}: {type(error).__name__}: {error}", flush=True)
    print(f"{passed} passed, {failed} failed", flush=True)
    return failed


if __name__ == "__main__":
    sys.exit(1 if main() else 0)
