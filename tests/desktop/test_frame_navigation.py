"""How the window tells the top frame's navigations from those of its frames, before a request
leaves: a meta refresh and a top.location set from an own-host frame are handed to the handler
without reaching the outside site, but a mailto: address that a script of the page sets when the
user clicks in it is not (only the user's own link or form hands one off); a frame's redirect or
script navigation to an outside site loads in the frame, and a frame's mailto: link is never
handed off; a redirect on the own host still loads. A top.location set from inside a cross-origin frame sends nothing and hands nothing off."""

import json
import time
import unittest

from rig import DesktopTestCase, fake_app

OUTSIDE = fake_app.OUTSIDE_ORIGIN
BUTTON_BOX = (20, 20, 240, 48)  # the button in the outside frame, inside the frame
FRAME_LEFT, FRAME_TOP = 24, 76


def _frame(src):
    return (f'<iframe src="{src}" style="position:absolute;left:{FRAME_LEFT}px;top:{FRAME_TOP}px;'
            f'width:640px;height:360px;border:0"></iframe>')


# What "/dashboard" shows in each test: the page runs its case as soon as it has loaded.
DASHBOARDS = {
    "meta_refresh": f'<meta http-equiv="refresh" content="0;url={OUTSIDE}/refreshed">',
    "own_frame_sets_top": _frame("/means/sets-top"),
    "frame_redirects_outside": _frame("/means/bounce-outside"),
    "frame_script_goes_outside": _frame(f"{OUTSIDE}/means/hops"),
    "outside_frame_sets_top": _frame(f"{OUTSIDE}/means/top-button"),
    "frame_mail_link": _frame("/means/mail-link"),
    "script_mails": '<button style="position:absolute;left:%dpx;top:%dpx;width:%dpx;height:%dpx" '
                    "onclick=\"location.href = 'mailto:billing@veltrane.test'\">Mail</button>" % BUTTON_BOX,
    "own_redirect": "<script>addEventListener('load', () => { location.href = '/means/bounce-own'; });</script>",
}

APP_PAGES = {
    "/means/mail-link": fake_app._page(
        "Veltrane", '<a id="mail" href="mailto:frame@veltrane.test">Mail</a>',
        "addEventListener('load', () => { document.getElementById('mail').click(); });"),
    # After the dashboard's load: the engine stops a page's loading when its top frame starts a
    # navigation, even one that is then cancelled.
    "/means/sets-top": fake_app._page(
        "Veltrane", "", f"parent.addEventListener('load', () => {{ top.location = {json.dumps(OUTSIDE + '/from-frame')}; }});"),
}
OUTSIDE_PAGES = {
    "/means/hops": fake_app._page("Outside", "", "addEventListener('load', () => { location.href = '/hopped'; });"),
    "/means/top-button": fake_app._page(
        "Outside",
        '<button style="position:absolute;left:%dpx;top:%dpx;width:%dpx;height:%dpx" '
        "onclick=\"top.location = '%s/from-outside-frame'\">Leave</button>" % (*BUTTON_BOX, OUTSIDE)),
}


class FrameNavigationTest(DesktopTestCase):
    uses_fake_app = True
    watch_windows = True

    def setUp(self):
        # The rig's servers take their routes at start: put this file's pages in front of them.
        app_route, outside_route = fake_app._app_route, fake_app._outside_route
        case = self._testMethodName.removeprefix("test_")

        def app(request):
            path = request.path.split("?", 1)[0]
            if path == "/dashboard":
                return fake_app._html(fake_app._page("Veltrane", DASHBOARDS[case]))
            if path == "/means/bounce-outside":
                return 302, [("Location", f"{OUTSIDE}/bounced")], b""
            if path == "/means/bounce-own":
                return 302, [("Location", "/page/own")], b""
            if path in APP_PAGES:
                return fake_app._html(APP_PAGES[path])
            return app_route(request)

        def outside(request):
            path = request.path.split("?", 1)[0]
            return fake_app._html(OUTSIDE_PAGES[path]) if path in OUTSIDE_PAGES else outside_route(request)

        fake_app._app_route, fake_app._outside_route = app, outside
        self.addCleanup(setattr, fake_app, "_app_route", app_route)
        self.addCleanup(setattr, fake_app, "_outside_route", outside_route)
        super().setUp()

    def outside_paths(self):
        return [r.path for r in self.fake.outside.requests]

    def assert_handed_and_kept(self, address):
        """The address reached the handler once and the dashboard was not left."""
        self.assertEqual(self.handler.wait_for(1) and self.handler.addresses(), [address])
        time.sleep(1)
        self.assertEqual(self.handler.addresses(), [address])
        self.assertEqual(len(self.fake.app.events_named("load", "/dashboard")), 1)
        self.assertFalse([r.path for r in self.fake.app.pages() if r.path != "/dashboard" and not r.path.startswith("/means/")])

    def test_meta_refresh(self):
        self.open_dashboard()
        self.assert_handed_and_kept(f"{OUTSIDE}/refreshed")
        self.assertEqual(self.outside_paths(), [])

    def test_own_frame_sets_top(self):
        self.open_dashboard()
        self.assert_handed_and_kept(f"{OUTSIDE}/from-frame")
        self.assertEqual(self.outside_paths(), [])

    def test_frame_redirects_outside(self):
        self.open_dashboard()
        self.assertIsNotNone(self.fake.outside.wait_for_event("load", "/bounced"), "the frame's redirect did not load")
        time.sleep(0.5)
        self.assertEqual(self.handler.addresses(), [])

    def test_frame_script_goes_outside(self):
        self.open_dashboard()
        self.assertIsNotNone(self.fake.outside.wait_for_event("load", "/hopped"), "the frame's navigation did not load")
        time.sleep(0.5)
        self.assertEqual(self.handler.addresses(), [])

    def test_outside_frame_sets_top(self):
        # A cross-origin frame's navigation of the top frame is the frame's: the web process
        # stops its request, and nothing is handed off.
        _, window = self.open_dashboard()
        self.assertIsNotNone(self.fake.outside.wait_for_event("load", "/means/top-button"))
        x, y = fake_app.centre(BUTTON_BOX)
        self.display.click(window, FRAME_LEFT + x, FRAME_TOP + y)
        time.sleep(2)
        self.assertEqual(self.handler.addresses(), [])
        self.assertNotIn("/from-outside-frame", self.outside_paths())
        self.assertEqual(len(self.fake.app.events_named("load", "/dashboard")), 1)

    def test_script_mails(self):
        # The engine shows no navigate event for addresses it cannot fetch, nor which frame's
        # script asks for one: a script of the top page that runs inside the user's click is no
        # link or form the user chose, so it loses like a frame's.
        _, window = self.open_dashboard()
        self.display.click(window, *fake_app.centre(BUTTON_BOX))
        time.sleep(1.5)
        self.assertEqual(self.handler.addresses(), [])

    def test_frame_mail_link(self):
        self.open_dashboard()
        self.assertIsNotNone(self.fake.app.wait_for_event("load", "/means/mail-link"))
        time.sleep(1.5)
        self.assertEqual(self.handler.addresses(), [])

    def test_own_redirect(self):
        self.open_dashboard()
        self.assertIsNotNone(self.fake.app.wait_for_event("load", "/page/own"), "the redirect's target did not load")
        self.assertEqual(self.handler.addresses(), [])
        self.assertEqual(self.outside_paths(), [])


if __name__ == "__main__":
    unittest.main()
