"""A second launch hands over to the running copy: it restores and activates the window when
that is minimised or behind another window, changes nothing when the window is in front, opens
nothing it was given, and ends with 0 without a window of its own, having loaded neither GTK nor
WebKit. Its whole wait is bounded; a session bus that does not answer (from the start, or once it
has answered the first call), or a name held by another program, leaves a launch to run as a copy
of its own, as no bus does."""

import os
import re
import signal
import subprocess
import time
import unittest

from rig import DesktopTestCase, fake_app
from rig.processes import wait_until
from rig.stalling_bus import StallingSessionBus

APPLICATION_ID = "app.veltrane.desktop"
# What only the copy that keeps running may load: the toolkit, the engine and the program's module.
RUNNING_COPY_ONLY = re.compile(r"libgtk-3\.so|libgdk-3\.so|libwebkit2gtk-|libjavascriptcoregtk-|veltrane-backend\.so")
HAND_OVER_BOUND = 10.0
# What a busy machine may add to the bound before the launch has ended.
SLACK = 4.0


def loaded_files(loader_report):
    """The files the dynamic loader opened, from its LD_DEBUG=files report."""
    return re.findall(r"\bfile=(\S+)\s+\[\d+\];", loader_report)


def mapped_files(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return {line.split()[-1] for line in maps if "/" in line}


class SecondLaunchTest(DesktopTestCase):
    uses_fake_app = True

    def hand_over(self, *args, **env_overrides):
        second = self.launch(*args, **env_overrides)
        self.assertEqual(second.exit_code(15), 0, "the second launch did not end with 0")
        return second

    def assert_only_window(self, window):
        self.assertEqual(self.display.windows_named("^Veltrane$"), [window])

    def test_while_minimised_restores_and_activates_without_loading_the_toolkit(self):
        self.watch_client_windows()
        first, window = self.open_dashboard()
        self.display.minimise(window)
        self.assertTrue(wait_until(lambda: self.display.is_minimised(window), 5), "could not minimise")
        second = self.hand_over(LD_DEBUG="files")
        self.assertTrue(wait_until(lambda: not self.display.is_minimised(window), 5), "still minimised")
        self.assertTrue(wait_until(lambda: self.display.active_window() == window, 5), "not activated")
        self.assert_only_window(window)
        loaded = loaded_files(second.stderr())
        self.assertIn("libgio-2.0.so.0", loaded, "the loader's report was not read")
        self.assertEqual([name for name in loaded if RUNNING_COPY_ONLY.search(name)], [])
        # The same names do match what the running copy has mapped.
        self.assertTrue(any(RUNNING_COPY_ONLY.search(name) for name in mapped_files(first.pid)))

    def test_while_behind_another_window_activates_it_unchanged(self):
        # The covering window is a second client on purpose, so the client list is not watched.
        _, window = self.open_dashboard()
        before = self.display.geometry(window)
        self.session.start_process(["xmessage", "-geometry", "1600x1000+0+0", "covering window"],
                                   self.session.env(), "xmessage")
        cover_window = self.display.wait_for_window("^xmessage$")  # Xaw sets no _NET_WM_PID
        self.display.activate(cover_window)
        self.assertTrue(wait_until(lambda: self.display.active_window() == cover_window, 5))
        self.hand_over()
        self.assertTrue(wait_until(lambda: self.display.active_window() == window, 5), "not activated")
        self.assertEqual(self.display.geometry(window), before)

    def test_while_in_front_changes_nothing(self):
        self.watch_client_windows()
        _, window = self.open_dashboard()
        self.assertTrue(wait_until(lambda: self.display.active_window() == window, 5))
        before = (self.display.geometry(window), self.display.wm_states(window))
        self.hand_over()
        self.settle(window)
        self.assertEqual(self.display.active_window(), window)
        self.assertEqual((self.display.geometry(window), self.display.wm_states(window)), before)
        self.assert_only_window(window)

    def test_with_arguments_opens_nothing(self):
        self.watch_client_windows()
        _, window = self.open_dashboard()
        pages = len(self.fake.app.pages())
        self.hand_over(str(self.session.root / "some file.txt"), f"{fake_app.OUTSIDE_ORIGIN}/from-arguments",
                       "mailto:someone@veltrane.test", f"{fake_app.APP_ORIGIN}/page/from-arguments")
        self.settle(window)
        self.assertEqual(self.fake.app.pages()[pages:], [])
        self.assertEqual(self.fake.outside.requests, [])
        self.assertEqual(self.handler.addresses(), [])
        self.assert_only_window(window)

    def _holds_name(self):
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", f"string:{APPLICATION_ID}"],
            env=self.session.env(), capture_output=True, text=True, timeout=10)
        return "boolean true" in reply.stdout

    def test_name_held_by_another_program_leaves_a_copy_of_its_own(self):
        holder = self.session.start_process([os.environ["VELTRANE_NAME_HOLDER"], APPLICATION_ID],
                                            self.session.env(), "name-holder")
        self.assertTrue(wait_until(self._holds_name, 10), "the other program never held the name")
        program, window = self.open_dashboard()
        self.assertIsNone(holder.poll(), "the other program lost the name")
        self.assert_closes_with_zero(program, window)

    def test_before_the_window_exists_still_ends_with_zero(self):
        self.watch_client_windows()
        first = self.launch()
        self.assertTrue(wait_until(self._holds_name, 15, interval=0.005), "the first copy never held its name")
        # Held still between taking its name and making its window, the first copy gets the
        # second launch's message before it has a window.
        os.kill(first.pid, signal.SIGSTOP)
        try:
            self.assertEqual(first.windows(), [], "the window was already there; the case was not reached")
            second = self.launch()
            wait_until(lambda: second.exit_code(0) is not None, 1.0)
        finally:
            os.kill(first.pid, signal.SIGCONT)
        self.assertEqual(second.exit_code(15), 0, "the second launch did not end with 0")
        window = first.window()
        self.assertIsNotNone(self.fake.app.wait_for_event("load", "/dashboard"))
        self.settle(window)
        self.assert_only_window(window)
        self.assert_closes_with_zero(first, window)

    def test_running_copy_that_does_not_answer_still_ends_with_zero_within_the_bound(self):
        self.watch_client_windows()
        first, window = self.open_dashboard()
        os.kill(first.pid, signal.SIGSTOP)
        try:
            second = self.launch()
            self.assertEqual(second.exit_code(30), 0, "the second launch did not give up waiting with 0")
            waited = time.monotonic() - second.started_at
        finally:
            os.kill(first.pid, signal.SIGCONT)
        self.assertLess(waited, HAND_OVER_BOUND + SLACK)
        self.settle(window)
        self.assert_closes_with_zero(first, window)


class WithoutSessionBusTest(DesktopTestCase):
    uses_fake_app = True
    session_options = {"session_bus": False}

    def test_both_copies_run(self):
        first, first_window = self.open_dashboard()
        second, second_window = self.open_dashboard()
        self.assertNotEqual(first_window, second_window)
        self.assertTrue(first.running() and second.running())
        self.assert_closes_with_zero(second, second_window)
        self.assert_closes_with_zero(first, first_window)


class UnansweringBusCase(DesktopTestCase):
    uses_fake_app = True

    def wait_for_own_window(self, program):
        loads = len(self.fake.app.events_named("load", "/dashboard"))
        window = program.window(HAND_OVER_BOUND + 30)
        self.assertIsNotNone(self.fake.app.wait_for_event("load", "/dashboard", count=loads + 1),
                             "the dashboard did not load")
        return window


class HungSessionBusTest(UnansweringBusCase):
    """The session bus's daemon is stopped: it takes connections but never answers."""

    def stop_bus(self):
        bus = self.session.bus_process
        os.kill(bus.pid, signal.SIGSTOP)
        self.addCleanup(os.kill, bus.pid, signal.SIGCONT)

    def test_first_launch_runs_as_a_copy_of_its_own(self):
        self.stop_bus()
        program = self.launch()
        window = self.wait_for_own_window(program)
        self.assert_closes_with_zero(program, window)

    def test_later_launch_stops_waiting_and_runs_beside_the_first(self):
        first, first_window = self.open_dashboard()
        self.stop_bus()
        second = self.launch()
        second_window = self.wait_for_own_window(second)
        self.assertNotEqual(first_window, second_window)
        self.assertTrue(first.running())
        self.assert_closes_with_zero(second, second_window)
        self.assert_closes_with_zero(first, first_window)


class SessionBusThatStopsAnsweringTest(UnansweringBusCase):
    """The bus answers the connection and the first call, then nothing more."""

    def test_first_launch_runs_as_a_copy_of_its_own(self):
        bus = StallingSessionBus(self.session.root / "stalling-bus").start()
        self.addCleanup(bus.stop)
        program = self.launch(DBUS_SESSION_BUS_ADDRESS=bus.address)
        window = self.wait_for_own_window(program)
        # The claim got past the connection and its first call, and was left waiting after them.
        self.assertEqual(bus.calls[:2], [("Hello", True), ("NameHasOwner", True)])
        self.assertNotEqual(bus.calls[2:], [], "the launch made no call that the bus left unanswered")
        self.assert_closes_with_zero(program, window)


if __name__ == "__main__":
    unittest.main()
