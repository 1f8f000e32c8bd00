"""The Windows program under Wine, driven as a user and the system meet it.

Run by CTest inside scripts/test-win32.sh, which provides the X display with its window manager,
the Wine prefix with one running wineserver, and the recording default handler:
    program_test.py BUILD_DIR [unittest arguments...]
Every Wine program's output goes to files (Wine's background processes would hold a pipe open).
"""

import json
import os
import pathlib
import pwd
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

BUILD = pathlib.Path(sys.argv.pop(1)).resolve()
PROGRAM = BUILD / "src" / "veltrane.exe"
EMPTYVIEW = BUILD / "tests" / "win32" / "veltrane-emptyview.exe"
PROBE = BUILD / "tests" / "win32" / "win32_probe.exe"
RUN = pathlib.Path(os.environ["VELTRANE_WIN32_RUN"])
HANDLED = RUN / "handler" / "handled.log"
XDG_OPEN_CALLS = RUN / "handler" / "xdg-open.log"
ARTIFACTS = RUN / "artifacts"
PREFIX = pathlib.Path(os.environ["WINEPREFIX"])
# Wine names the user's folder after USER, or after the account when USER is not set.
WINE_USER = os.environ.get("USER") or pwd.getpwuid(os.getuid()).pw_name
LOCAL_APP_DATA = PREFIX / "drive_c" / "users" / WINE_USER / "AppData" / "Local"
PROFILE = LOCAL_APP_DATA / "app.veltrane.desktop"
RUNTIME_KEY = r"HKCU\Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
SETUP_FAILURE = "Failed to setup app: error encountered during setup hook: "
# The line written when the context's build panics, with the panic's own text (the test build's
# fault "context-panic" gives the identity a version text that does not parse).
CONTEXT_PANIC = ("the generated context panicked during creation: called `Result::unwrap()` on "
                 "an `Err` value: unexpected character 'x' while parsing patch version number")
RUNTIME_MISSING = (SETUP_FAILURE + "runtime error: Could not find the webview runtime, "
                   "make sure it is installed")


def windows_path(path):
    """The path as a Windows program under Wine sees it (drive Z: is the Unix root)."""
    return "Z:" + str(path).replace("/", "\\")


def wait_for(condition, timeout=20.0, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.1)


class Launched:
    """A Windows program started under Wine, its output in files."""

    count = 0

    def __init__(self, exe, *args, cwd=None, env=None):
        Launched.count += 1
        base = RUN / f"launch-{os.getpid()}-{Launched.count}"
        self.out_path, self.err_path = base.with_suffix(".out"), base.with_suffix(".err")
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen(
                ["wine", str(exe), *args], stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                cwd=cwd, env={**os.environ, **(env or {})})

    def wait(self, timeout=30.0):
        code = self.process.wait(timeout=timeout)
        return code, self.read(self.out_path), self.read(self.err_path)

    def running(self):
        return self.process.poll() is None

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait(timeout=10)

    @staticmethod
    def read(path):
        return path.read_bytes().decode("utf-8", "replace").replace("\r\n", "\n")


def probe(*args):
    """Runs the test tool; its key=value lines as a dict."""
    code, out, err = Launched(PROBE, *args).wait()
    values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    values["exit"] = code
    return values


def run_quietly(*command):
    with open(RUN / "commands.log", "ab") as log:
        subprocess.run(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log, check=True,
                       timeout=60)


def x_windows(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                           capture_output=True, text=True, timeout=10)
    return [int(w) for w in found.stdout.split()]


def x_geometry(window):
    info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True,
                          timeout=10, check=True).stdout
    fields = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


def screen_size():
    info = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True, timeout=10,
                          check=True).stdout
    width = int(info.split("Width:")[1].split()[0])
    height = int(info.split("Height:")[1].split()[0])
    return width, height


def screenshot(name):
    ARTIFACTS.mkdir(parents=True, exist_ok=True)
    png = ARTIFACTS / f"{name}.png"
    subprocess.run(["import", "-window", "root", str(png)], check=True, timeout=30,
                   stdin=subprocess.DEVNULL, capture_output=True)
    ppm = png.with_suffix(".ppm")
    subprocess.run(["convert", str(png), str(ppm)], check=True, timeout=30, capture_output=True)
    header, _, pixels = ppm.read_bytes().partition(b"\n255\n")
    width, height = map(int, header.split()[1:3])
    ppm.unlink()
    return width, height, pixels


def click(x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True, timeout=10)


def handled():
    return HANDLED.read_text().splitlines() if HANDLED.exists() else []


class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.launched = []
        self.launch_log = RUN / f"second-launches-{self.id()}.jsonl"
        HANDLED.unlink(missing_ok=True)

    def tearDown(self):
        for launched in self.launched:
            for window in x_windows("^Veltrane$"):
                subprocess.run(["wmctrl", "-i", "-c", hex(window)], timeout=10)
            try:
                launched.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                launched.stop()

    def launch(self, exe=EMPTYVIEW, *args, cwd=None, env=None):
        env = {"VELTRANE_TEST_SECOND_LAUNCH_LOG": windows_path(self.launch_log), **(env or {})}
        launched = Launched(exe, *args, cwd=cwd, env=env)
        self.launched.append(launched)
        return launched

    def start_first_copy(self):
        first = self.launch()
        window = wait_for(lambda: x_windows("^Veltrane$"), what="the window")[0]
        wait_for(lambda: probe("state", "Veltrane").get("visible") == "1", what="a visible window")
        return first, window

    def second_launches(self):
        if not self.launch_log.exists():
            return []
        return [json.loads(line) for line in self.launch_log.read_text().splitlines()]

    def close(self, launched, window):
        subprocess.run(["wmctrl", "-i", "-c", hex(window)], check=True, timeout=10)
        self.assertEqual(launched.wait()[0], 0)


class SecondLaunch(ProgramTest):
    def test_hand_over_arrives_whole_and_brings_the_window_back(self):
        first, window = self.start_first_copy()
        self.assertEqual(probe("minimize", "Veltrane")["iconic"], "1")

        folder = pathlib.Path(tempfile.mkdtemp(prefix="Ünïcødé ördner 目录 "))
        arguments = ["--open", "héllo wörld", "日本語 テキスト", "https://app.example/a?b=c&d"]
        second = Launched(EMPTYVIEW, *arguments, cwd=folder)
        code, _, err = second.wait()
        shutil.rmtree(folder)

        self.assertEqual(code, 0, err)
        self.assertEqual(len(x_windows("^Veltrane$")), 1)
        [message] = self.second_launches()
        self.assertEqual(message["working_directory"], windows_path(folder))
        self.assertTrue(message["arguments"][0].endswith("veltrane-emptyview.exe"))
        self.assertEqual(message["arguments"][1:], arguments)
        state = wait_for(lambda: (s := probe("state", "Veltrane"))["iconic"] == "0" and s,
                         what="the window restored")
        self.assertEqual(state["foreground"], "1")
        active = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True,
                                timeout=10).stdout.strip()
        self.assertEqual(active, str(window))
        self.close(first, window)

    def test_older_form_is_accepted_and_other_types_are_ignored(self):
        first, window = self.start_first_copy()
        self.assertEqual(probe("send", "1542", r"C:\work|veltrane.exe|--flag\0ignored")["answer"],
                         "1")
        self.assertEqual(probe("send", "7", r"C:\other\0veltrane.exe")["answer"], "1")
        self.assertEqual(self.second_launches(), [
            {"working_directory": "C:\\work", "arguments": ["veltrane.exe", "--flag"]}])
        self.close(first, window)

    def test_after_the_first_copy_closes_the_next_launch_is_a_first_copy(self):
        first, window = self.start_first_copy()
        self.close(first, window)
        again, window = self.start_first_copy()
        self.assertTrue(again.running())
        self.close(again, window)

    def test_mutex_held_without_a_guard_window_gives_an_independent_copy(self):
        holder = Launched(PROBE, "hold-mutex", "app.veltrane.desktop-sim", "60")
        self.addCleanup(holder.stop)
        wait_for(lambda: "held=1" in Launched.read(holder.out_path), what="the mutex held")
        copy, window = self.start_first_copy()
        self.assertTrue(copy.running())
        self.close(copy, window)


class GuardFailure(ProgramTest):
    """A guard that cannot be made stops the start as a failed build: no copy runs unguarded."""

    def assert_stops(self, launched, message):
        code, _, err = launched.wait()
        self.assertEqual(code, 101, err)
        self.assertTrue(err.startswith("error while running Veltrane: " + message), err)
        self.assertEqual(x_windows("^Veltrane$"), [])

    def test_a_name_taken_by_another_kind_of_object_leaves_no_mutex_to_hold(self):
        squatter = Launched(PROBE, "hold-event", "app.veltrane.desktop-sim", "60")
        self.addCleanup(squatter.stop)
        wait_for(lambda: "held=1" in Launched.read(squatter.out_path), what="the name taken")
        self.assert_stops(self.launch(),
                          'cannot create the single-instance mutex "app.veltrane.desktop-sim": ')
        squatter.stop()
        first, window = self.start_first_copy()
        self.close(first, window)

    def test_a_guard_window_that_cannot_be_made_gives_up_the_mutex(self):
        cases = [("guard-class", 'cannot register the single-instance window class '
                  '"app.veltrane.desktop-sic": '),
                 ("guard-window", 'cannot create the single-instance window '
                  '"app.veltrane.desktop-siw": ')]
        for fault, message in cases:
            with self.subTest(fault=fault):
                self.assert_stops(self.launch(env={"VELTRANE_TEST_FAULT": fault}), message)
                # The next launch is a first copy with its guard: a later one hands over to it.
                first, window = self.start_first_copy()
                code, _, err = Launched(EMPTYVIEW).wait()
                self.assertEqual(code, 0, err)
                self.assertEqual(len(x_windows("^Veltrane$")), 1)
                self.close(first, window)


class MainWindow(ProgramTest):
    def test_title_client_size_centred_position_and_icon(self):
        first, window = self.start_first_copy()
        icon = subprocess.run(["xprop", "-id", str(window), "_NET_WM_ICON"], capture_output=True,
                              text=True, timeout=10).stdout
        self.assertIn("Icon (32 x 32)", icon)
        x, y, width, height = x_geometry(window)
        screen_width, screen_height = screen_size()
        self.assertEqual((width, height), (1280, 820))
        # The whole window, frame included, is centred: the client area sits in the middle
        # across, and down by at most half the title bar.
        self.assertLessEqual(abs(x + width // 2 - screen_width // 2), 4)
        self.assertLessEqual(abs(y + height // 2 - screen_height // 2), 20)
        self.close(first, window)

    def test_the_thread_that_runs_the_window_is_named_main(self):
        first, window = self.start_first_copy()
        self.assertEqual(probe("thread-name", "Veltrane"), {"name": "main", "exit": 0})
        self.close(first, window)

    def test_minimum_client_size_holds_against_a_smaller_resize(self):
        first, window = self.start_first_copy()
        state = probe("resize", "Veltrane", "300", "200")
        self.assertEqual(state["client"], "900x600")
        state = probe("resize", "Veltrane", "1000", "700")
        client_width, client_height = map(int, state["client"].split("x"))
        self.assertLess(client_width, 1000)
        self.assertGreater(client_width, 900)
        self.assertGreater(client_height, 600)
        self.close(first, window)


class Handoff(ProgramTest):
    def test_addresses_reach_the_default_handler_once_byte_for_byte(self):
        for address in ["https://outside.example/päth?q=1&r=ü#frag",
                        "mailto:someone@example.com?subject=Hello%20there",
                        "tel:+15551234567"]:
            with self.subTest(address=address):
                HANDLED.unlink(missing_ok=True)
                self.assertEqual(probe("open", address)["opened"], "1")
                self.assertEqual(wait_for(handled, what="the hand-off"), [address])
                time.sleep(0.5)
                self.assertEqual(handled(), [address])
        self.assertFalse(XDG_OPEN_CALLS.exists())


class WebviewRuntime(ProgramTest):
    def test_missing_runtime_shows_the_dialog_whose_link_opens_and_ok_ends_with_101(self):
        program = self.launch(PROGRAM)
        dialog = wait_for(lambda: x_windows("^Error$"), what="the dialog")[0]
        time.sleep(0.5)
        left, top, width, height = x_geometry(dialog)
        shot_width, _, pixels = screenshot("runtime-missing-dialog")
        link_colour = bytes((48, 150, 250))
        link = [(x, y) for y in range(top, top + height) for x in range(left, left + width)
                if pixels[(y * shot_width + x) * 3:(y * shot_width + x) * 3 + 3] == link_colour]
        self.assertTrue(link, "no link drawn in the dialog")
        first_row = min(y for _, y in link)
        first_line = [x for x, y in link if y <= first_row + 6]
        click((min(first_line) + max(first_line)) // 2, first_row + 3)
        self.assertEqual(wait_for(handled, what="the link's hand-off"),
                         ["https://developer.microsoft.com/en-us/microsoft-edge/webview2/"])
        self.assertTrue(program.running())

        click(*self.button_centre(pixels, shot_width, left, top, width, height))  # OK
        code, _, err = program.wait()
        self.assertEqual(code, 101)
        self.assertEqual(err.strip(), RUNTIME_MISSING)
        self.assertTrue(PROFILE.is_dir())
        self.assertEqual(x_windows("^Veltrane$"), [])

    @staticmethod
    def button_centre(pixels, shot_width, left, top, width, height):
        """The dialog's one button: the span of what is not background on the row through its
        middle, just above the dialog's lower edge."""
        y = top + height - 13
        row = [pixels[(y * shot_width + x) * 3:(y * shot_width + x) * 3 + 3]
               for x in range(left + 2, left + width - 2)]
        background = max(set(row), key=row.count)
        drawn = [left + 2 + i for i, pixel in enumerate(row) if pixel != background]
        return (min(drawn) + max(drawn)) // 2, y

    def test_an_installed_runtime_is_reported_as_not_embeddable(self):
        run_quietly("wine", "reg", "add", RUNTIME_KEY, "/v", "pv", "/t", "REG_SZ", "/d",
                    "131.0.2903.70", "/f")
        self.addCleanup(run_quietly, "wine", "reg", "delete", RUNTIME_KEY, "/f")
        code, _, err = self.launch(PROGRAM).wait()
        self.assertEqual(code, 101)
        self.assertEqual(err.strip(), SETUP_FAILURE + "runtime error: found the WebView2 Runtime "
                         "131.0.2903.70, but this build of Veltrane cannot embed it")
        self.assertEqual(x_windows("^Error$"), [])


class ProfileFolder(ProgramTest):
    def test_a_file_in_its_place_ends_the_start_with_101(self):
        shutil.rmtree(PROFILE, ignore_errors=True)
        PROFILE.write_text("in the way")
        self.addCleanup(PROFILE.unlink)
        code, _, err = self.launch(EMPTYVIEW).wait()
        self.assertEqual(code, 101)
        self.assertTrue(err.startswith(SETUP_FAILURE), err)
        self.assertIn("app.veltrane.desktop", err)
        self.assertEqual(x_windows("^Veltrane$"), [])

    def test_created_with_its_parents_under_local_app_data(self):
        shutil.rmtree(PROFILE, ignore_errors=True)
        first, window = self.start_first_copy()
        self.assertTrue(PROFILE.is_dir())
        self.close(first, window)


class StartupThread(ProgramTest):
    def test_failures_end_with_101_before_any_window_or_guard(self):
        cases = [("thread-create", "unable to create thread with 8MiB stack: "),
                 ("context-panic", CONTEXT_PANIC + "\n")]
        for hook, message in cases:
            with self.subTest(hook=hook):
                code, _, err = self.launch(
                    EMPTYVIEW, env={"VELTRANE_TEST_FAULT": hook}).wait()
                self.assertEqual(code, 101)
                self.assertTrue(err.startswith(message), err)
                self.assertEqual(x_windows("^Veltrane$"), [])
        # Nothing of the guard was left behind: the next launch is a first copy.
        first, window = self.start_first_copy()
        self.close(first, window)


if __name__ == "__main__":
    unittest.main()
