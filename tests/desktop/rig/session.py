"""A private desktop for one test: its own Xvfb display, openbox, session bus, HOME and XDG
folders. Nothing of the user's desktop, and no real browser, is ever reached from it."""

import os
import select
import shutil
import subprocess
from pathlib import Path

from .handler import RecordingHandler
from .processes import Started, wait_until
from .x11 import Display

SYSTEM_DATA_DIRS = ["/usr/local/share", "/usr/share"]
SCREEN = (1920, 1080)

# Variables of the surrounding desktop that must not leak into the test's one.
_FOREIGN = ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY",
            "SESSION_MANAGER", "DESKTOP_SESSION", "GTK_MODULES")


def _read_line(fd, timeout):
    """One line a child writes to a pipe at start-up (a display number, a bus address)."""
    data = b""
    while not data.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            break
        chunk = os.read(fd, 256)
        if not chunk:
            break
        data += chunk
    return data.decode().strip()


class DesktopSession:
    """Start with start(), end with stop(); env() is the environment for programs under test.

    session_bus: False leaves the programs with no reachable session bus.
    system_handlers: False hides the system's .desktop files, so that no default handler is
    installed for any scheme (the system's other shared data stays visible)."""

    def __init__(self, root, session_bus=True, system_handlers=True, handler=True):
        self.root = Path(root)
        self.home = self.root / "home"
        self.logs = self.root / "logs"
        self.session_bus = session_bus
        self.system_handlers = system_handlers
        self.install_handler = handler
        self.processes = []
        self.display_name = None
        self.bus_address = None
        self.bus_process = None
        self.handler = None
        self.display = None
        self._shadow_dirs = None

    # Folders

    @property
    def data_home(self):
        return self.home / ".local/share"

    @property
    def config_home(self):
        return self.home / ".config"

    @property
    def downloads(self):
        return self.home / "Downloads"

    @property
    def profile_dir(self):
        return self.data_home / "app.veltrane.desktop"

    def _make_folders(self):
        for folder in (self.logs, self.data_home, self.config_home, self.home / ".cache",
                       self.home / ".local/state", self.downloads):
            folder.mkdir(parents=True, exist_ok=True)
        runtime = self.root / "runtime"
        runtime.mkdir(mode=0o700, exist_ok=True)
        (self.config_home / "user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')

    def _data_dirs(self):
        if self.system_handlers:
            return SYSTEM_DATA_DIRS
        if self._shadow_dirs:
            return self._shadow_dirs
        # A copy of each system share folder made of links to everything but its applications.
        dirs = []
        for index, system in enumerate(SYSTEM_DATA_DIRS):
            shadow = self.root / f"share-{index}"
            shadow.mkdir(exist_ok=True)
            if os.path.isdir(system):
                for entry in os.listdir(system):
                    if entry != "applications":
                        (shadow / entry).symlink_to(os.path.join(system, entry))
            dirs.append(str(shadow))
        self._shadow_dirs = dirs
        return dirs

    # Environments

    def _base_env(self):
        env = {k: v for k, v in os.environ.items() if k not in _FOREIGN and not k.startswith("XDG_")}
        env["HOME"] = str(self.home)
        if self.display_name:
            env["DISPLAY"] = self.display_name
        return env

    def env(self, **overrides):
        """Environment for a program under test; a value of None removes that variable."""
        env = self._base_env()
        env.update({
            "XDG_DATA_HOME": str(self.data_home),
            "XDG_CONFIG_HOME": str(self.config_home),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_STATE_HOME": str(self.home / ".local/state"),
            "XDG_RUNTIME_DIR": str(self.root / "runtime"),
            "XDG_DATA_DIRS": ":".join(self._data_dirs()),
            "XDG_CONFIG_DIRS": "/etc/xdg",
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",
        })
        # With no bus, point at a socket nobody listens on: GLib must not autolaunch one.
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address or f"unix:path={self.root}/no-bus"
        for key, value in overrides.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    # Processes

    def start_process(self, argv, env, log_name, **popen_args):
        with open(self.logs / f"{log_name}.log", "ab") as log:
            return self.start_process_with(argv, env, stdout=log, stderr=log, **popen_args)

    def start_process_with(self, argv, env, **popen_args):
        process = Started(argv, env=env, stdin=subprocess.DEVNULL, **popen_args)
        self.processes.append(process)
        return process

    def _start_reporting(self, argv, env, log_name):
        """Starts a daemon that writes one line to the descriptor "{fd}" names in argv once it
        is ready (a display number, a bus address), and returns that line."""
        read_fd, write_fd = os.pipe()
        try:
            argv = [arg.replace("{fd}", str(write_fd)) for arg in argv]
            self.start_process(argv, env, log_name, pass_fds=(write_fd,))
            os.close(write_fd)
            write_fd = None
            line = _read_line(read_fd, 10)
        finally:
            os.close(read_fd)
            if write_fd is not None:
                os.close(write_fd)
        if not line:
            raise RuntimeError(f"{argv[0]} did not get ready (see {self.logs}/{log_name}.log)")
        return line

    def _start_xvfb(self):
        width, height = SCREEN
        # No auto-repeat: on a busy machine a key that xdotool holds a little long would repeat.
        number = self._start_reporting(["Xvfb", "-displayfd", "{fd}", "-screen", "0", f"{width}x{height}x24",
                                        "-nolisten", "tcp", "-noreset", "-r"], self._base_env(), "xvfb")
        self.display_name = f":{number}"

    def _start_window_manager(self):
        # openbox reads its rc.xml from the system's XDG folders, not the test's.
        self.start_process(["openbox", "--sm-disable"], self._base_env(), "openbox")
        if not wait_until(self.display.window_manager_ready, 10):
            raise RuntimeError("openbox did not take over the display")

    def _start_bus(self):
        env = self.env(DBUS_SESSION_BUS_ADDRESS=None)
        self.bus_address = self._start_reporting(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address=unix:path={self.root}/bus",
             "--print-address={fd}"], env, "dbus")
        self.bus_process = self.processes[-1]

    def start(self):
        self._make_folders()
        self._start_xvfb()
        self.display = Display(self._base_env())
        self._start_window_manager()
        if self.session_bus:
            self._start_bus()
        if self.install_handler:
            self.handler = RecordingHandler(self.root / "handler", self.data_home, self.config_home)
        self.display = Display(self.env())
        return self

    def stop(self):
        # Programs under test first, the display last.
        for process in reversed(self.processes):
            process.stop()
        self.processes.clear()

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)
