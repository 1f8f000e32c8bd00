"""A second launch hands over to the running copy: it restores and activates the window when
that is minimised or behind another window, changes nothing when the window is in front, opens
nothing it was given, and ends with 0 without a window of its own."""

import os
import signal
import subprocess
import unittest

from rig import DesktopTestCase, fake_app
from rig.processes import wait_until

APPLICATION_ID = "app.veltrane.desktop"


class SecondLaunchTest(DesktopTestCase):
    uses_fake_app = True

    def hand_over(self, *args):
        second = self.launch(*args)
        self.assertEqual(second.exit_code(15), 0, "the second launch did not end with 0")
        return second

    def assert_only_window(self, window):
        self.assertEqual(self.display.windows_named("^Veltrane$"), [window])

    def test_while_minimised_restores_and_activates(self):
        self.watch_client_windows()
        _, window = self.open_dashboard()
        self.display.minimise(window)
        self.assertTrue(wait_until(lambda: self.display.is_minimised(window), 5), "could not minimise")
        self.hand_over()
        self.assertTrue(wait_until(lambda: not self.display.is_minimised(window), 5), "still minimised")
        self.assertTrue(wait_until(lambda: self.display.active_window() == window, 5), "not activated")
        self.assert_only_window(window)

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

    def test_running_copy_that_does_not_answer_still_ends_with_zero(self):
        self.watch_client_windows()
        first, window = self.open_dashboard()
        os.kill(first.pid, signal.SIGSTOP)
        try:
            second = self.launch()
            self.assertEqual(second.exit_code(30), 0, "the second launch did not give up waiting with 0")
        finally:
            os.kill(first.pid, signal.SIGCONT)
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


if __name__ == "__main__":
    unittest.main()
