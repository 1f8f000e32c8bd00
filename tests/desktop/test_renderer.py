"""The window outlives its web process: killed, or ended by the engine for a frame or a page that
is sent to a file: address, the process is replaced and the page comes back by itself, with the window's
policy and second-launch hand-over as before; a page that keeps ending its process gets a
short local notice whose reload button is an ordinary navigation."""

import os
import signal
import sys
import time
import unittest

from rig import DesktopTestCase, fake_app
from rig.processes import wait_until, web_processes

# The outside page that the "/frame" page embeds, the own link that redirects, and the dashboard
# itself, when asked, are sent on to a file: address; the engine ends the web process that asks
# for it.
FILE_REDIRECT = (302, [("Location", "file:///etc/passwd")], b"")
_broken = {"embedded": False, "dashboard": False, "redirect": False}
_app_route, _outside_route = fake_app._app_route, fake_app._outside_route


def _route_app(request):
    if _broken["redirect"] and request.path == "/redirect-outside":
        return FILE_REDIRECT
    if _broken["dashboard"] and request.path.split("?", 1)[0] == "/dashboard":
        frame = f'<iframe src="{fake_app.OUTSIDE_ORIGIN}/embedded"></iframe>'
        return fake_app._html(fake_app._page("Veltrane", frame))
    return _app_route(request)


def _route_outside(request):
    if _broken["embedded"] and request.path.split("?", 1)[0] == "/embedded":
        return FILE_REDIRECT
    return _outside_route(request)


fake_app._app_route, fake_app._outside_route = _route_app, _route_outside


class RendererTest(DesktopTestCase):
    uses_fake_app = True
    watch_windows = True

    def setUp(self):
        super().setUp()
        self.addCleanup(_broken.update, embedded=False, dashboard=False, redirect=False)

    def requests_for(self, path):
        return [r for r in self.fake.app.pages() if r.path == path]

    def test_killed_web_process_is_replaced_and_the_page_comes_back(self):
        program, window = self.open_dashboard()
        self.click_tile(window, "own")
        self.assertIsNotNone(self.fake.app.wait_for_event("load", "/page/own"))
        (first,) = web_processes(program.pid)

        loads = len(self.fake.app.events_named("load", "/page/own"))
        killed_at = time.monotonic()
        os.kill(first, signal.SIGKILL)
        back = self.fake.app.wait_for_event("load", "/page/own", count=loads + 1, timeout=20)
        self.assertIsNotNone(back, "the last page did not come back after its web process was killed")
        print(f"\npage back {back['at'] - killed_at:.2f} s after the web process was killed", file=sys.stderr)
        self.assertTrue(wait_until(lambda: web_processes(program.pid) not in ([], [first]), 5),
                        "no new web process")
        self.assertTrue(program.running())

        # The policy still decides every address, and a second launch still finds the one
        # window and brings it back.
        dashboards = len(self.fake.app.events_named("load", "/dashboard"))
        self.click_tile(window, "own")  # back to the dashboard
        self.assertIsNotNone(self.fake.app.wait_for_event("load", "/dashboard", count=dashboards + 1))
        self.click_tile(window, "outside")
        self.assertTrue(wait_until(lambda: self.handler.addresses(), 10), "the outside link was not handed over")
        self.assertEqual(self.handler.addresses(), [f"{fake_app.OUTSIDE_ORIGIN}/landing?from=dashboard#top"])
        self.display.minimise(window)
        self.assertTrue(wait_until(lambda: self.display.is_minimised(window), 5), "could not minimise")
        self.assertEqual(self.launch().exit_code(15), 0, "the second launch did not end with 0")
        self.assertTrue(wait_until(lambda: not self.display.is_minimised(window), 5), "still minimised")
        self.assertTrue(wait_until(lambda: self.display.active_window() == window, 5), "not activated")
        self.assertEqual(self.display.windows_named("^Veltrane$"), [window])
        self.assert_closes_with_zero(program, window)

    def test_frame_sent_to_a_file_address_loses_its_page_and_the_dashboard_comes_back(self):
        program, window = self.open_dashboard()
        _broken["embedded"] = True
        dashboards = len(self.requests_for("/dashboard"))
        self.click_tile(window, "frame")
        # The page with that frame ends its web process again when it is reloaded, so the window
        # goes on to its start address.
        self.assertTrue(self.fake.outside.wait_for(
            lambda r: len([q for q in r.requests if q.path == "/embedded"]) >= 2, timeout=20),
            "the page with the frame was not reloaded once")
        _broken["embedded"] = False
        self.assertTrue(self.fake.app.wait_for(lambda r: len(self.requests_for("/dashboard")) > dashboards, 20),
                        "the dashboard did not come back")
        self.settle(window)
        self.assertTrue(program.running())
        self.assert_closes_with_zero(program, window)

    def test_own_link_redirected_to_a_file_address_brings_back_the_page_it_left(self):
        program, window = self.open_dashboard()
        _broken["redirect"] = True
        loads = len(self.fake.app.events_named("load", "/dashboard"))
        self.click_tile(window, "redirect")
        self.assertIsNotNone(self.fake.app.wait_for_event("load", "/dashboard", count=loads + 1, timeout=20),
                             "the dashboard did not come back")
        self.settle(window)
        self.assertEqual(self.handler.addresses(), [])
        self.assert_closes_with_zero(program, window)

    def test_page_that_keeps_ending_its_process_gets_a_notice_with_a_reload(self):
        _broken["embedded"] = _broken["dashboard"] = True
        program = self.launch()
        window = program.window()
        # The first load and three reloads, then no more.
        self.assertTrue(self.fake.app.wait_for(lambda r: len(self.requests_for("/dashboard")) >= 4, 30),
                        "the dashboard was not reloaded three times")
        time.sleep(6)
        self.assertEqual(len(self.requests_for("/dashboard")), 4, "the reloads did not stop")
        self.assertTrue(program.running())

        # The reload button in the middle of the notice asks for the dashboard like any link.
        _broken["embedded"] = _broken["dashboard"] = False
        width, height = (lambda g: (g["width"], g["height"]))(self.display.geometry(window))
        loads = len(self.fake.app.events_named("load", "/dashboard"))
        self.display.click(window, width // 2, height // 2)
        self.assertIsNotNone(self.fake.app.wait_for_event("load", "/dashboard", count=loads + 1),
                             "the reload did not load the dashboard")
        self.settle(window)
        self.assert_closes_with_zero(program, window)


if __name__ == "__main__":
    unittest.main()
