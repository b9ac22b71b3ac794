"""A real GNOME for the tests: headless gnome-shell 43 on Wayland, run as the unprivileged test
user with one virtual monitor, Zentrivo's Shell extension from the build enabled before start.

It keeps the session frame of headless sway (a folder and runtime directory of its own, the
test user, every process of the session ended at stop) and differs where GNOME does:
- gnome-shell exits at once without a system bus (logind's check), so a second private
  dbus-daemon stands in for it;
- its settings are a key file in the session's folder (GSETTINGS_BACKEND=keyfile), written
  before start: the extensions enabled, no welcome tour;
- a test-only extension switches the shell to unsafe mode, where its Eval (the tests' keyboard
  and pointer, through virtual devices of the shell's seat) and Screenshot interfaces answer.
"""

import ast
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "wayland"))

from headless_sway import HeadlessSway, wait_until  # noqa: E402

GNOME_SHELL = shutil.which("gnome-shell")
EXTENSION_UUID = "zentrivo@zentrivo.app"
TEST_EXTENSION_UUID = "zentrivo-test-unsafe@zentrivo.app"
DISPLAY_NAME = "wayland-gnome"


class HeadlessGnome(HeadlessSway):
    """One headless gnome-shell session of `width` x `height`. `extension` is the folder of the
    extension to install for the user (the build's shell 43 form), or None for a GNOME without
    it; `program` the path that its metadata names as the program it obeys."""

    def __init__(self, build, width=1920, height=1080, extension=True, timeout=40.0):
        self.build = build
        self.size = (width, height)
        self.extension = extension
        self.shell_bus = None
        super().__init__(outputs=(), timeout=timeout)

    def _write_config(self, release_shift_command, extra_config):
        extensions = os.path.join(self.folder, ".local/share/gnome-shell/extensions")
        os.makedirs(extensions)
        enabled = [TEST_EXTENSION_UUID]
        shutil.copytree(os.path.join(HERE, "test-extension"),
                        os.path.join(extensions, TEST_EXTENSION_UUID))
        if self.extension:
            shutil.copytree(os.path.join(self.build, "src/platform/linux/gnome/extension/shell43"),
                            os.path.join(extensions, EXTENSION_UUID))
            enabled.append(EXTENSION_UUID)
        settings = os.path.join(self.folder, ".config/glib-2.0/settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "keyfile"), "w") as keyfile:
            keyfile.write("[org/gnome/shell]\n"
                          f"enabled-extensions={enabled!r}\n"
                          "disable-user-extensions=false\n"
                          "welcome-dialog-last-shown-version='999'\n")
        self.system_bus_config = os.path.join(self.folder, "system-bus.conf")
        with open(self.system_bus_config, "w") as config:
            config.write(f"""<busconfig>
  <type>system</type>
  <listen>unix:path={self.folder}/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""")

    def _start(self, timeout):
        width, height = self.size
        self.bus_file = os.path.join(self.folder, "session-bus")
        environment = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.folder,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(self.folder, ".config"),
            "XDG_DATA_HOME": os.path.join(self.folder, ".local/share"),
            "GSETTINGS_BACKEND": "keyfile",
            "XDG_SESSION_TYPE": "wayland",
            "XDG_CURRENT_DESKTOP": "GNOME",
            "NO_AT_BRIDGE": "1",
            "GTK_A11Y": "none",
        }
        script = (f'dbus-daemon --config-file="$0" --fork --nopidfile --print-address=3 3>"$1";'
                  f' export DBUS_SYSTEM_BUS_ADDRESS="unix:path={self.folder}/system_bus_socket";'
                  ' echo "$DBUS_SESSION_BUS_ADDRESS" > "$2";'
                  f' exec gnome-shell --headless --wayland --no-x11 --wayland-display={DISPLAY_NAME}'
                  f' --virtual-monitor {width}x{height}')
        self._log = open(self.log_path, "w")
        self.process = subprocess.Popen(
            self.user.command(["dbus-run-session", "--", "sh", "-c", script,
                               self.system_bus_config, os.path.join(self.folder, "system-bus"),
                               self.bus_file]),
            env=environment, cwd=self.folder, stdin=subprocess.DEVNULL, stdout=self._log,
            stderr=subprocess.STDOUT, start_new_session=True)
        self.base_env = environment
        deadline = time.monotonic() + timeout
        while not self._answers():
            if self.process.poll() is not None:
                raise RuntimeError(f"gnome-shell ended at start with status "
                                   f"{self.process.returncode}\n{self.log_tail()}")
            if time.monotonic() >= deadline:
                raise RuntimeError(f"gnome-shell did not come up within {timeout:g} s"
                                   f"\n{self.log_tail()}")
            time.sleep(0.2)

    def _answers(self):
        socket_path = os.path.join(self.runtime, DISPLAY_NAME)
        if not os.path.exists(socket_path) or not os.path.exists(self.bus_file):
            return False
        with open(self.bus_file) as file:
            address = file.read().strip()
        if not address:
            return False
        self.env = dict(self.base_env, WAYLAND_DISPLAY=socket_path,
                        DBUS_SESSION_BUS_ADDRESS=address, GDK_BACKEND="wayland")
        try:
            return self.eval("1") == "1"
        except RuntimeError:
            return False

    def _lay_out(self, outputs):
        # Headless GNOME starts into the overview, which holds the shell's grab: no window would
        # get a key. Once the start-up animation is over, the desktop is shown instead.
        wait_until(lambda: self.eval("imports.ui.main.layoutManager._startingUp")
                   == "false", timeout=20, what="the shell's start-up")
        self.eval("imports.ui.main.overview.hide(); 1")
        wait_until(lambda: self.eval("!imports.ui.main.overview.visible && "
                                     "imports.ui.main.modalCount === 0") == "true",
                   timeout=10, what="the overview to close")
        # A headless shell has no keyboard, and its seat offers windows none until the tests'
        # own is plugged in: it is, before any window opens.
        self.eval("(() => { const C = imports.gi.Clutter; global.__zk = C.get_default_backend()"
                  ".get_default_seat().create_virtual_device(C.InputDeviceType.KEYBOARD_DEVICE);"
                  " return 1; })()")
        # The banner that tells of unsafe mode would lie over the tests' screenshots.
        self.eval("(() => { const tray = imports.ui.main.messageTray; tray.bannerBlocked = true; "
                  "tray.getSources().forEach(source => source.destroy()); return 1; })()")

    def log_tail(self, lines=15):
        return super().log_tail(lines).replace("  sway log:", "  gnome-shell log:", 1)

    # The shell's own interfaces on the session bus.
    def gdbus(self, *arguments, check=True, as_root=False):
        command = ["gdbus", *arguments]
        result = subprocess.run(command if as_root else self.user.command(command),
                                env=self.env, capture_output=True, text=True,
                                stdin=subprocess.DEVNULL, timeout=15)
        if check and result.returncode != 0:
            raise RuntimeError(f"gdbus {' '.join(arguments[:6])} failed: "
                               f"{result.stderr.strip()}")
        return result

    def eval(self, code):
        """The text of what `code` answers in the shell (unsafe mode only)."""
        reply = self.gdbus("call", "--session", "--dest", "org.gnome.Shell", "--object-path",
                           "/org/gnome/Shell", "--method", "org.gnome.Shell.Eval", code).stdout
        match = re.match(r"\((true|false), '(.*)'\)\s*$", reply.strip(), re.S)
        if not match:
            raise RuntimeError(f"Eval answered {reply.strip()!r}")
        if match.group(1) != "true":
            raise RuntimeError(f"Eval failed: {match.group(2)}")
        return ast.literal_eval("'" + match.group(2) + "'") if "\\" in match.group(2) \
            else match.group(2)

    def screenshot(self, path, output=None):
        """The whole screen into a PNG at `path`, through the shell's Screenshot interface."""
        # The shell (the test user) writes into the session's own folder; the copy to `path` is
        # the test's. Nothing outside the session's folder is ever handed to the test user.
        target = os.path.join(self.shared_folder("shots"), os.path.basename(path))
        reply = self.gdbus("call", "--session", "--dest", "org.gnome.Shell.Screenshot",
                           "--object-path", "/org/gnome/Shell/Screenshot", "--method",
                           "org.gnome.Shell.Screenshot.Screenshot", "false", "false",
                           target).stdout
        if not reply.strip().startswith("(true"):
            raise RuntimeError(f"the screenshot failed: {reply.strip()}")
        shutil.copyfile(target, path)
        return path

    # The tests' keyboard and pointer: virtual devices of the shell's seat, made once.
    def key(self, keycode, pressed):
        """An evdev key code pressed or released, as on a hardware keyboard."""
        self.eval("(() => { const C = imports.gi.Clutter; global.__zk = global.__zk || "
                  "C.get_default_backend().get_default_seat().create_virtual_device("
                  "C.InputDeviceType.KEYBOARD_DEVICE); global.__zk.notify_key("
                  f"imports.gi.GLib.get_monotonic_time(), {keycode}, "
                  f"C.KeyState.{'PRESSED' if pressed else 'RELEASED'}); return 1; }})()")

    def pointer(self, action):
        """`action` on the tests' own pointer device, `p` standing for the device."""
        self.eval("(() => { const C = imports.gi.Clutter; global.__zp = global.__zp || "
                  "C.get_default_backend().get_default_seat().create_virtual_device("
                  "C.InputDeviceType.POINTER_DEVICE); const p = global.__zp; "
                  f"const t = imports.gi.GLib.get_monotonic_time(); {action}; return 1; }})()")

    def overlay_shown(self):
        """Whether an actor holds the shell's grab (the overlay while it is shown)."""
        return self.eval("imports.ui.main.modalCount") != "0"
