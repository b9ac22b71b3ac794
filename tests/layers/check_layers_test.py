#!/usr/bin/env python3
"""The layer check on small trees: what it must refuse and what it must let through."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts" / "check-layers.py"

LAYERS = """\
platform  -                -
core      zentrivo_core    platform
config    zentrivo_config  core
hook      zentrivo_hook    config
app       zentrivo_app     hook
entry platform/main.cpp
"""

CLEAN = {
    "platform/status.h": "",
    "core/app_state.h": '#include "platform/status.h"\n',
    "config/config.h": '#include "core/app_state.h"\n',
    "hook/hook.h": '#include "config/config.h"\n#include "hook/other.h"\n#include <atomic>\n',
    # What a folder uses brings in what that folder uses.
    "app/app.cpp": '#include "hook/hook.h"\n#include "core/app_state.h"\n',
    "platform/main.cpp": '#include "app/app.h"\n',
}

# name, layers.txt, files changed from the clean tree, exit status, text the report must hold
CASES = [
    ("a clean tree passes", LAYERS, {}, 0, ""),
    ("a header includes a folder above it", LAYERS,
     {"hook/hook.h": '#include "app/app.h"\n'}, 1,
     "src/hook/hook.h:1: hook may not include app/app.h (app is not below hook)"),
    ("a source includes a folder above it past blank lines", LAYERS,
     {"config/config.cpp": '\n\n  #  include "hook/hook.h"\n'}, 1,
     "src/config/config.cpp:3: config may not include hook/hook.h"),
    ("the platform interfaces include the core", LAYERS,
     {"platform/status.h": '#include "core/app_state.h"\n'}, 1,
     "src/platform/status.h:1: platform may not include core/app_state.h"),
    ("a layer uses one declared after it, which would close a cycle",
     LAYERS.replace("zentrivo_config  core", "zentrivo_config  app"), {}, 1,
     "config uses app, which is not declared above it"),
    ("a layer is declared twice", LAYERS + "core x platform\n", {}, 1, "core is declared twice"),
]


def run_check(layers, changes, tree=CLEAN):
    with tempfile.TemporaryDirectory() as root:
        src = Path(root) / "src"
        for relative, text in {**tree, **changes}.items():
            (src / relative).parent.mkdir(parents=True, exist_ok=True)
            (src / relative).write_text(text)
        (src / "layers.txt").write_text(layers)
        return subprocess.run([sys.executable, str(SCRIPT), root], capture_output=True, text=True)


# Edges the program's own layers.txt must refuse: the hook knows no settings (the shortcut is
# registered from a record while settings are applied), and the overlay moves no pointer (the
# actions around it are the program's wiring). Each platform reaches only the shared code that
# speaks to its own system: Windows no POSIX code, Linux no Windows model, and the portable
# helpers and the core neither.
REFUSED_BY_THE_PROGRAMS_LAYERS = [
    ("hook/activation_shortcut.h", "config/config.h",
     "hook may not include config/config.h (config is not below hook)"),
    ("overlay/overlay_window.cpp", "pointer/mouse_actions.h",
     "overlay may not include pointer/mouse_actions.h (pointer is not below overlay)"),
    ("platform/windows/win32_file_system.cpp", "platform/posix/posix_files.h",
     "platform/windows may not include platform/posix/posix_files.h "
     "(platform/posix is not below platform/windows)"),
    ("platform/linux/xtest_mouse.h", "platform/win32_model/send_input_events.h",
     "platform/linux may not include platform/win32_model/send_input_events.h "
     "(platform/win32_model is not below platform/linux)"),
    ("platform/common/window_registry.cpp", "platform/posix/file_descriptor.h",
     "platform may not include platform/posix/file_descriptor.h "
     "(platform/posix is not below platform)"),
    ("app/launch_at_sign_in.cpp", "platform/win32_model/run_key_launcher.h",
     "app may not include platform/win32_model/run_key_launcher.h "
     "(platform/win32_model is not below app)"),
]


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for name, layers, changes, status, report in CASES:
            with self.subTest(name):
                result = run_check(layers, changes)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(report, result.stderr)
                if status == 0:
                    self.assertEqual(result.stderr, "")

    def test_the_programs_layers_refuse_the_edges_the_wiring_replaced(self):
        layers = (ROOT / "src" / "layers.txt").read_text()
        for owner, included, report in REFUSED_BY_THE_PROGRAMS_LAYERS:
            with self.subTest(owner):
                result = run_check(layers, {owner: f'#include "{included}"\n'}, tree={})
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(report, result.stderr)


if __name__ == "__main__":
    unittest.main()
