"""A real Wayland compositor for the tests: headless sway, run as an unprivileged user.

sway refuses to run as root, and CI runs as root, so the session runs sway (and the clients that
must live in the desktop session, the program under test among them) as the test user
`zentrivo-test`, created once on the machine. Every session has a folder of its own (runtime
directory, sockets, config, log), so several sessions can run side by side; stopping one ends
every process that carries its runtime directory, and nothing else.
"""

import json
import os
import pwd
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass

TEST_USER = "zentrivo-test"


def wait_until(condition, timeout=10.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


class TestUser:
    """The unprivileged user the desktop session runs as; when the tests do not run as root,
    the current user is that user and nothing changes identity."""

    def __init__(self, name=TEST_USER):
        if os.geteuid() != 0:
            entry = pwd.getpwuid(os.geteuid())
        else:
            entry = self._ensure(name)
        self.name, self.uid, self.gid = entry.pw_name, entry.pw_uid, entry.pw_gid

    @staticmethod
    def _ensure(name):
        try:
            return pwd.getpwnam(name)
        except KeyError:
            pass
        result = subprocess.run(
            ["useradd", "--system", "--user-group", "--no-create-home", "--home-dir",
             "/nonexistent", "--shell", "/usr/sbin/nologin", name],
            capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=30)
        try:
            # Another session may have created the user meanwhile: its entry is as good.
            return pwd.getpwnam(name)
        except KeyError:
            raise RuntimeError(f"cannot create the test user {name}: "
                               f"{result.stderr.strip()}") from None

    def command(self, command):
        """`command` run as this user (its groups, never root's)."""
        if os.geteuid() != 0:
            return list(command)
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--init-groups",
                *command]

    def give(self, path):
        """Hands a file or a folder tree to the user, so that its processes can use it."""
        if os.geteuid() != 0:
            return
        os.chown(path, self.uid, self.gid)
        for folder, folders, files in os.walk(path):
            for name in folders + files:
                os.chown(os.path.join(folder, name), self.uid, self.gid, follow_symlinks=False)


@dataclass(frozen=True)
class Output:
    """One output as sway lays it out: logical position and size, scale, physical mode."""
    name: str
    x: int
    y: int
    width: int
    height: int
    scale: float
    physical_width: int
    physical_height: int
    focused: bool

    def contains(self, x, y):
        return self.x <= x < self.x + self.width and self.y <= y < self.y + self.height

    def physical(self, x, y):
        """The physical pixel of this output under the layout's logical point (x, y)."""
        return int((x - self.x) * self.scale), int((y - self.y) * self.scale)


def parse_ppm(data):
    """(width, height, rgb bytes) of a binary PPM (P6, 8 bits) as grim writes it."""
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not an 8-bit binary PPM")
    return int(fields[1]), int(fields[2]), data[position + 1:]


class Image:
    """A screenshot held in memory, read pixel by pixel."""

    def __init__(self, ppm):
        self.width, self.height, self.rgb = parse_ppm(ppm)

    def pixel(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.rgb[offset:offset + 3])


class HeadlessSway:
    """One headless sway session. `outputs` lists (width, height, scale) of physical modes, laid
    out left to right in that order; the first is HEADLESS-1. `release_shift_command` is the
    shell command of the `bindsym --release Shift_L` binding (none: no binding). The session's
    folder goes in `parent` (the system's temporary folder by default), which the test user
    must be able to pass through."""

    def __init__(self, outputs=((1920, 1080, 1),), release_shift_command=None, extra_config=(),
                 timeout=15.0, parent=None):
        self.user = TestUser()
        self.folder = tempfile.mkdtemp(prefix="zentrivo-sway-", dir=parent)
        self.runtime = os.path.join(self.folder, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.log_path = os.path.join(self.folder, "sway.log")
        self.process = None
        try:
            self._write_config(release_shift_command, extra_config)
            self.user.give(self.folder)
            # Owned by the user and closed to everyone else, as a login's runtime directory.
            os.chmod(self.folder, 0o700)
            self._start(timeout)
            self._lay_out(outputs)
        except BaseException:
            self.stop()
            raise

    # Start and stop.
    def _write_config(self, release_shift_command, extra_config):
        lines = [
            "# Written by tests/wayland/headless_sway.py for one test session.",
            "xwayland disable",
            "default_border none",
            "focus_follows_mouse no",
        ]
        if release_shift_command:
            lines.append(f"bindsym --release Shift_L exec {release_shift_command}")
        lines.extend(extra_config)
        self.config_path = os.path.join(self.folder, "config")
        with open(self.config_path, "w") as config:
            config.write("\n".join(lines) + "\n")

    def _start(self, timeout):
        environment = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.folder,
            "XDG_RUNTIME_DIR": self.runtime,
            "WLR_BACKENDS": "headless",
            "WLR_RENDERER": "pixman",
            "WLR_LIBINPUT_NO_DEVICES": "1",
            "WLR_HEADLESS_OUTPUTS": "1",
        }
        self._log = open(self.log_path, "w")
        self.process = subprocess.Popen(
            self.user.command(["sway", "--config", self.config_path]), env=environment,
            cwd=self.folder, stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT,
            start_new_session=True)
        deadline = time.monotonic() + timeout
        while not self._answers():
            if self.process.poll() is not None:
                raise RuntimeError(f"sway ended at start with status {self.process.returncode}"
                                   f"\n{self.log_tail()}")
            if time.monotonic() >= deadline:
                raise RuntimeError(f"sway did not come up within {timeout:g} s"
                                   f"\n{self.log_tail()}")
            time.sleep(0.05)

    def _answers(self):
        """True once the Wayland socket and the IPC socket are there and sway answers."""
        names = os.listdir(self.runtime)
        display = sorted(name for name in names if name.startswith("wayland-")
                         and not name.endswith(".lock"))
        ipc = [name for name in names if name.startswith("sway-ipc.") and name.endswith(".sock")]
        if not display or not ipc:
            return False
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "XDG_RUNTIME_DIR": self.runtime,
            # An absolute path, so that the socket is found whatever a client's runtime folder.
            "WAYLAND_DISPLAY": os.path.join(self.runtime, display[0]),
            "SWAYSOCK": os.path.join(self.runtime, ipc[0]),
            "XDG_SESSION_TYPE": "wayland",
            "XDG_CURRENT_DESKTOP": "sway",
            "NO_AT_BRIDGE": "1",
            "GTK_A11Y": "none",
            "GDK_BACKEND": "wayland",
        }
        result = subprocess.run(["swaymsg", "-t", "get_version"], env=self.env,
                                capture_output=True, stdin=subprocess.DEVNULL, timeout=5)
        return result.returncode == 0

    def log_tail(self, lines=15):
        try:
            with open(self.log_path, errors="replace") as log:
                text = log.read().splitlines()
        except OSError:
            text = []
        return "\n".join(["  sway log:"] + ["  | " + line for line in text[-lines:]])

    def stop(self):
        """Ends sway and every process of this session (by its runtime directory), then removes
        the session's folder. Safe to call twice."""
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for sig in (signal.SIGTERM, signal.SIGKILL):
            left = self.session_processes()
            for pid in left:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            if left:
                try:
                    wait_until(lambda: not self.session_processes(), timeout=3,
                               what="the session's processes to end")
                except AssertionError:
                    continue
            break
        if getattr(self, "_log", None):
            self._log.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def session_processes(self):
        """Ids of the live processes started in this session (sway's children, the clients),
        known by the runtime directory in their environment."""
        marker = f"XDG_RUNTIME_DIR={self.runtime}".encode() + b"\0"
        found = []
        for name in os.listdir("/proc"):
            if not name.isdigit() or int(name) == os.getpid():
                continue
            try:
                with open(f"/proc/{name}/environ", "rb") as environ:
                    if marker in environ.read() + b"\0":
                        with open(f"/proc/{name}/stat") as stat:
                            # A zombie has ended already; its parent collects it.
                            if stat.read().rsplit(")", 1)[1].split()[0] != "Z":
                                found.append(int(name))
            except OSError:
                continue
        return found

    # sway's own controls.
    def swaymsg(self, *arguments, message_type="command", timeout=10):
        result = subprocess.run(["swaymsg", "--raw", "-t", message_type, *arguments],
                                env=self.env, capture_output=True, text=True,
                                stdin=subprocess.DEVNULL, timeout=timeout)
        reply = json.loads(result.stdout) if result.stdout.strip() else None
        if result.returncode != 0:
            raise RuntimeError(f"swaymsg {' '.join(arguments)} failed: "
                               f"{result.stderr.strip() or reply}")
        return reply

    def command(self, text):
        return self.swaymsg(text)

    def bind_release_shift(self, command):
        """Sets (or replaces) the lone Left Shift binding, as a user's config line would."""
        self.command(f"bindsym --release Shift_L exec {command}")

    # Outputs.
    def outputs(self):
        """The active outputs, left to right as laid out."""
        found = []
        for output in self.swaymsg(message_type="get_outputs"):
            if not output.get("active"):
                continue
            rect, mode = output["rect"], output["current_mode"]
            found.append(Output(output["name"], rect["x"], rect["y"], rect["width"],
                                rect["height"], float(output["scale"]), mode["width"],
                                mode["height"], bool(output.get("focused"))))
        return sorted(found, key=lambda output: (output.x, output.y))

    def output(self, name):
        for output in self.outputs():
            if output.name == name:
                return output
        raise AssertionError(f"no output {name}: {[output.name for output in self.outputs()]}")

    def add_output(self):
        """Adds a headless output and answers its name."""
        before = {output["name"] for output in self.swaymsg(message_type="get_outputs")}
        self.command("create_output")
        names = wait_until(lambda: {output["name"] for output in
                                    self.swaymsg(message_type="get_outputs")} - before,
                           timeout=5, what="the new output")
        return sorted(names)[0]

    def configure_output(self, name, width, height, scale, x, y):
        self.command(f"output {name} resolution {width}x{height} position {x} {y} scale {scale}")
        wait_until(lambda: self._laid_out(name, width, height, scale, x, y), timeout=5,
                   what=f"{name} at {width}x{height} scale {scale} at {x},{y}")

    def _laid_out(self, name, width, height, scale, x, y):
        output = next((output for output in self.outputs() if output.name == name), None)
        return output is not None and (output.physical_width, output.physical_height,
                                       output.scale, output.x, output.y) == (width, height,
                                                                             scale, x, y)

    def _lay_out(self, outputs):
        x = 0
        for index, (width, height, scale) in enumerate(outputs):
            name = self.outputs()[0].name if index == 0 else self.add_output()
            self.configure_output(name, width, height, scale, x, 0)
            x += round(width / scale)

    def focus_output(self, name):
        self.command(f"focus output {name}")
        wait_until(lambda: self.output(name).focused, timeout=5, what=f"{name} focused")

    # Windows.
    def windows(self, app_id):
        """The containers with that app id, from sway's tree."""
        found = []

        def walk(node):
            if node.get("app_id") == app_id:
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.swaymsg(message_type="get_tree"))
        return found

    def fullscreen_on(self, app_id, output):
        """Moves the window to the output and makes it cover that output."""
        criteria = f"[app_id={shlex.quote(app_id)}]"
        self.command(f"{criteria} fullscreen disable")
        self.command(f"{criteria} move container to output {output}")
        self.command(f"{criteria} focus")
        self.command(f"{criteria} fullscreen enable")

    # Screenshots.
    def screenshot(self, path, output=None):
        """A PNG of one output (physical pixels) or of the whole layout."""
        command = ["grim"] + (["-o", output] if output else []) + [str(path)]
        self._grim(command)

    def capture(self, output):
        """One output's physical pixels, in memory."""
        return Image(self._grim(["grim", "-t", "ppm", "-o", output, "-"]))

    def pixel(self, x, y):
        """The colour (r, g, b) under the layout's logical point (x, y), at the physical pixel
        that the point's top left corner falls on."""
        if not any(output.contains(x, y) for output in self.outputs()):
            raise AssertionError(f"no output at {x},{y}")
        # grim captures a region at its output's scale: the first pixel is the physical one.
        return Image(self._grim(["grim", "-t", "ppm", "-g", f"{x},{y} 1x1", "-"])).pixel(0, 0)

    def _grim(self, command):
        result = subprocess.run(command, env=self.env, capture_output=True,
                                stdin=subprocess.DEVNULL, timeout=20)
        if result.returncode != 0:
            raise RuntimeError(f"{' '.join(command)} failed: "
                               f"{result.stderr.decode(errors='replace').strip()}")
        return result.stdout

    # Files shared with the session's processes.
    def shared_folder(self, name):
        """A fresh folder inside the session that the test user's processes may use (a home
        for the program under test, for instance); removed with the session."""
        path = tempfile.mkdtemp(prefix=f"{name}-", dir=self.folder)
        self.user.give(path)
        return path
