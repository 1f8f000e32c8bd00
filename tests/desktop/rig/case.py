"""unittest base class: each test gets its own desktop session (and, when it asks, the fake
app on its fixed port); on failure a screenshot and the logs are kept as artefacts."""

import os
import re
import shutil
import tempfile
import time
import unittest
from pathlib import Path

from . import fake_app
from .fake_app import FakeApp
from .program import Program
from .session import DesktopSession
from .x11 import ClientListMonitor


def artefacts_dir():
    return Path(os.environ.get("VELTRANE_ARTEFACTS") or Path(tempfile.gettempdir()) / "veltrane-desktop-artefacts")


class DesktopTestCase(unittest.TestCase):
    # Keyword arguments of DesktopSession for every test of the class.
    session_options = {}
    # Serve the fake app on 127.0.0.1:47811 (the test must hold the CTest lock fake_app_port).
    uses_fake_app = False
    # Follow the client list and fail when a second top-level window appears at any moment.
    watch_windows = False

    def setUp(self):
        self.program_path = os.environ.get("VELTRANE_BIN")
        if not self.program_path:
            self.skipTest("VELTRANE_BIN names no program to test")
        self.session = DesktopSession(tempfile.mkdtemp(prefix="veltrane-desktop-"), **self.session_options)
        self.fake = None
        self.monitor = None
        self.addCleanup(self._finish)
        self.session.start()
        self.display = self.session.display
        self.handler = self.session.handler
        if self.uses_fake_app:
            self.fake = FakeApp().start()
        if self.watch_windows:
            self.watch_client_windows()

    def _failed(self):
        """Whether the test or one of its subtests has failed so far (read from the result,
        since unittest resets its own flag for each part it runs)."""
        result = getattr(self._outcome, "result", None)
        reports = (getattr(result, "failures", []) + getattr(result, "errors", [])) if result else []
        return any(test is self or getattr(test, "test_case", None) is self for test, _ in reports)

    def _finish(self):
        failed = self._failed()
        if failed:
            keep = artefacts_dir() / re.sub(r"[^\w.-]", "_", self.id())
            shutil.rmtree(keep, ignore_errors=True)
            keep.mkdir(parents=True)
            self.display.screenshot(keep / "screenshot.png")
        if self.monitor:
            self.monitor.stop()
        self.session.stop()
        if self.fake:
            self.fake.stop()
        if failed:
            shutil.copytree(self.session.logs, keep / "logs")
            if self.handler:
                shutil.copy(self.handler.log, keep / "handler-addresses.log")
            if self.fake:
                (keep / "requests.txt").write_text("".join(
                    f"{name} {r.method} {r.path}\n" for name, recorder in (("app", self.fake.app),
                                                                           ("outside", self.fake.outside))
                    for r in recorder.requests))
            print(f"\nartefacts of {self.id()}: {keep}")
        self.session.remove()
        if self.monitor and self.monitor.most > 1 and not failed:
            self.fail(f"{self.monitor.most} top-level windows existed at one moment")

    def watch_client_windows(self):
        """From now on, fail the test when a second top-level window exists at any moment."""
        if not self.monitor:
            self.monitor = ClientListMonitor(self.session.env())

    # Running the program

    def launch(self, *args, env=None, **env_overrides):
        """Starts the program with the session's environment (plus overrides)."""
        return Program(self.session, self.program_path, args,
                       env if env is not None else self.session.env(**env_overrides))

    def open_dashboard(self, **env_overrides):
        """Starts the program and waits until its window shows the loaded dashboard."""
        loads = len(self.fake.app.events_named("load", "/dashboard"))
        program = self.launch(**env_overrides)
        window = program.window()
        self.assertIsNotNone(self.fake.app.wait_for_event("load", "/dashboard", count=loads + 1),
                             "the dashboard did not load")
        return program, window

    def assert_closes_with_zero(self, program, window):
        self.display.close(window)
        self.assertEqual(program.exit_code(15), 0, "closing the window did not end the program with 0")

    # Acting on the dashboard

    def click_tile(self, window, key, button=1, modifiers=()):
        x, y = fake_app.tile_centre(key)
        self.display.click(window, x, y, button, modifiers)

    def settle(self, window, grace=0.5):
        """Waits until the page has handled everything sent to it before (a ping click answered
        by the server), then a short grace for hand-offs that run beside the page."""
        pings = len(self.fake.app.events_named("ping", "/dashboard"))
        self.click_tile(window, "ping")
        self.assertIsNotNone(self.fake.app.wait_for_event("ping", "/dashboard", count=pings + 1, timeout=10),
                             "the dashboard did not answer a ping: it is no longer shown")
        time.sleep(grace)
