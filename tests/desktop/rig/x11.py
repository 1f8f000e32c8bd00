"""What a test does on its X display: find, click, close and measure windows (xdotool, wmctrl,
xwininfo, xprop), watch the window manager's client list, take screenshots."""

import re
import subprocess
import threading

from .processes import Started, wait_until


class Display:
    def __init__(self, env):
        self.env = env

    def _run(self, *argv, check=True):
        done = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=30)
        if check and done.returncode != 0:
            raise RuntimeError(f"{' '.join(argv)} failed ({done.returncode}): {done.stderr.strip()}")
        return done

    def _xprop(self, *target, prop):
        done = self._run("xprop", *target, prop, check=False)
        return done.stdout if done.returncode == 0 else ""

    # Finding windows

    def windows_named(self, title_regex, pid=None):
        """Visible windows whose title matches, as integer window ids."""
        argv = ["xdotool", "search", "--all", "--onlyvisible"]
        if pid is not None:
            argv += ["--pid", str(pid)]
        done = self._run(*argv, "--name", title_regex, check=False)
        return [int(line) for line in done.stdout.split()]

    def wait_for_window(self, title_regex, timeout=20.0, pid=None):
        found = wait_until(lambda: self.windows_named(title_regex, pid), timeout, interval=0.05)
        if not found:
            raise AssertionError(f"no visible window titled {title_regex!r} within {timeout} s")
        return found[0]

    def client_windows(self):
        """The top-level windows the window manager manages."""
        return _window_ids(self._xprop("-root", prop="_NET_CLIENT_LIST"))

    def active_window(self):
        ids = _window_ids(self._xprop("-root", prop="_NET_ACTIVE_WINDOW"))
        return ids[0] if ids and ids[0] != 0 else None

    def window_manager_ready(self):
        return "window id" in self._xprop("-root", prop="_NET_SUPPORTING_WM_CHECK")

    # Reading windows

    def geometry(self, window):
        """Absolute position and size of the client area, and its map state."""
        out = self._run("xwininfo", "-id", str(window)).stdout
        field = lambda name: re.search(rf"{name}:\s+(\S+)", out).group(1)
        return {
            "x": int(field("Absolute upper-left X")),
            "y": int(field("Absolute upper-left Y")),
            "width": int(field("Width")),
            "height": int(field("Height")),
            "map_state": field("Map State"),
        }

    def frame_extents(self, window):
        """Left, right, top and bottom width of the frame the window manager drew."""
        numbers = _numbers(self._xprop("-id", str(window), prop="_NET_FRAME_EXTENTS"))
        return tuple(numbers[:4]) if len(numbers) >= 4 else (0, 0, 0, 0)

    def workarea(self):
        """x, y, width and height of the work area of the first desktop."""
        numbers = _numbers(self._xprop("-root", prop="_NET_WORKAREA"))
        return tuple(numbers[:4])

    def wm_states(self, window):
        """The _NET_WM_STATE atoms of a window, for example _NET_WM_STATE_HIDDEN."""
        return set(re.findall(r"_NET_WM_STATE_\w+", self._xprop("-id", str(window), prop="_NET_WM_STATE")))

    def is_minimised(self, window):
        icccm = self._xprop("-id", str(window), prop="WM_STATE")
        return "Iconic" in icccm or "_NET_WM_STATE_HIDDEN" in self.wm_states(window)

    def normal_hints(self, window):
        return self._xprop("-id", str(window), prop="WM_NORMAL_HINTS")

    def window_pid(self, window):
        numbers = _numbers(self._xprop("-id", str(window), prop="_NET_WM_PID"))
        return numbers[0] if numbers else None

    # Acting on windows as a person would

    def click(self, window, x, y, button=1, modifiers=()):
        """Moves the pointer to (x, y) inside the window and clicks, keys held if given. One
        xdotool run keeps the events in order; its --sync would hang when the pointer is
        already there."""
        argv = ["xdotool", "mousemove", "--window", str(window), str(x), str(y)]
        for key in modifiers:
            argv += ["keydown", key]
        argv += ["click", str(button)]
        for key in reversed(modifiers):
            argv += ["keyup", key]
        self._run(*argv)

    def type_text(self, text):
        self._run("xdotool", "type", "--delay", "20", text)

    def key(self, *keys):
        """Presses keys one after another, each a chord like "ctrl+a"."""
        self._run("xdotool", "key", *keys)

    def close(self, window):
        """Asks the window manager to close the window, like its close button."""
        self._run("wmctrl", "-i", "-c", hex(window))

    def activate(self, window):
        self._run("wmctrl", "-i", "-a", hex(window))

    def minimise(self, window):
        self._run("xdotool", "windowminimize", "--sync", str(window))

    def resize(self, window, width, height):
        self._run("xdotool", "windowsize", str(window), str(width), str(height))

    def screenshot(self, path):
        return self._run("import", "-window", "root", str(path), check=False).returncode == 0


class ClientListMonitor:
    """Follows every change of the window manager's client list and keeps the largest count,
    so that a window that appears only for a moment is still seen."""

    def __init__(self, env):
        self._process = Started(["xprop", "-root", "-spy", "_NET_CLIENT_LIST"], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.most = 0
        self._thread = threading.Thread(target=self._follow, daemon=True)
        self._thread.start()

    def _follow(self):
        for line in self._process.popen.stdout:
            self.most = max(self.most, len(_window_ids(line)))

    def stop(self):
        self._process.stop()
        self._thread.join(5)
        self._process.popen.stdout.close()


def _window_ids(text):
    return [int(value, 16) for value in re.findall(r"0x[0-9a-fA-F]+", text)]


def _numbers(text):
    _, _, values = text.partition("=")
    return [int(value) for value in re.findall(r"-?\d+", values)]
