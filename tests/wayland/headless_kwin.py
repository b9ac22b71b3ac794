"""A real KDE compositor for the tests: `kwin_wayland --virtual`, run as the test user.

KWin keeps the session frame of headless sway (a folder and runtime directory of its own, the
unprivileged test user, every process of the session ended at stop), and differs where KWin
does: one virtual output at a given mode and scale, no IPC to place windows (the witness asks for
fullscreen itself), the keyboard and pointer of tests through KWin's fake input. The installed
binary carries a file capability (cap_sys_resource) that makes exec fail with EPERM in an
unprivileged container, so the session runs a plain copy of it. KWin offers its fake input only
to programs whose desktop entry (an application of XDG_DATA_DIRS whose Exec is the program's
absolute path) lists it in X-KDE-Wayland-Interfaces; by default the session turns that check off
(KWIN_WAYLAND_NO_PERMISSION_CHECKS) so that the build folder's program and the test's keyboard
may use it, and `applications` (a folder of desktop entries) turns it on.
"""

import os
import shutil
import socket
import subprocess
import time

from headless_sway import HeadlessSway

KWIN = shutil.which("kwin_wayland")


class HeadlessKwin(HeadlessSway):
    """One `kwin_wayland --virtual` session with one output of `width` x `height` physical
    pixels at `scale`."""

    def __init__(self, width=1920, height=1080, scale=1, applications=None, timeout=20.0):
        self.mode = (width, height, scale)
        self.applications = applications
        super().__init__(outputs=(), timeout=timeout)

    def _write_config(self, release_shift_command, extra_config):
        self.binary = os.path.join(self.folder, "kwin_wayland")
        shutil.copyfile(KWIN, self.binary)
        os.chmod(self.binary, 0o755)

    def _start(self, timeout):
        # KWin takes the output's logical size.
        width, height, scale = self.mode
        environment = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.folder,
            "XDG_RUNTIME_DIR": self.runtime,
            "QT_QPA_PLATFORM": "wayland",
        }
        if self.applications is None:
            environment["KWIN_WAYLAND_NO_PERMISSION_CHECKS"] = "1"
        else:
            share = os.path.join(self.folder, "share")
            shutil.copytree(self.applications, os.path.join(share, "applications"))
            self.user.give(share)
            environment["XDG_DATA_DIRS"] = f"{share}:/usr/share"
        self._log = open(self.log_path, "w")
        # KWin's session bus is written down, so that a program may join it (KWin calls its
        # modifier-only shortcuts' methods there).
        self.bus_file = os.path.join(self.folder, "kwin-bus")
        self.process = subprocess.Popen(
            self.user.command(["dbus-run-session", "--", "sh", "-c",
                               'echo "$DBUS_SESSION_BUS_ADDRESS" > "$0"; shift; exec "$@"',
                               self.bus_file, "-", self.binary, "--virtual",
                               "--no-lockscreen", "--width", str(width // scale), "--height",
                               str(height // scale), "--scale", str(scale), "--socket",
                               "wayland-1"]),
            env=environment, cwd=self.folder, stdin=subprocess.DEVNULL, stdout=self._log,
            stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.monotonic() + timeout
        while not self._answers():
            if self.process.poll() is not None:
                raise RuntimeError(f"kwin_wayland ended at start with status "
                                   f"{self.process.returncode}\n{self.log_tail()}")
            if time.monotonic() >= deadline:
                raise RuntimeError(f"kwin_wayland did not come up within {timeout:g} s"
                                   f"\n{self.log_tail()}")
            time.sleep(0.05)

    def _answers(self):
        path = os.path.join(self.runtime, "wayland-1")
        if not os.path.exists(path):
            return False
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            try:
                probe.connect(path)
            except OSError:
                return False
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "XDG_RUNTIME_DIR": self.runtime,
            "WAYLAND_DISPLAY": path,
            "XDG_SESSION_TYPE": "wayland",
            "XDG_CURRENT_DESKTOP": "KDE",
            "NO_AT_BRIDGE": "1",
            "GTK_A11Y": "none",
            "GDK_BACKEND": "wayland",
        }
        return True

    def bus_address(self):
        with open(self.bus_file) as file:
            return file.read().strip()

    def _lay_out(self, outputs):
        pass

    def log_tail(self, lines=15):
        return super().log_tail(lines).replace("  sway log:", "  kwin log:", 1)
