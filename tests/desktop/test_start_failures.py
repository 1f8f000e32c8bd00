"""Start-up failures a user can meet (no display, a profile folder that cannot be made) and
those only a test build can cause (through its fault hooks): each ends with 101 and its message
on standard error, and no window is ever shown. None of these reaches the network."""

import unittest

from rig import DesktopTestCase

SETUP_FAILED = "Failed to setup app: error encountered during setup hook: "
# The fault hook of the test build: VELTRANE_TEST_FAULT names the start-up step that fails.
FAULTS = [
    ("thread-create", "unable to create thread with 8MiB stack: "),
    # The context's build panics on a version text that does not parse: the line that says so
    # carries the panic's own text.
    ("context-panic", "the generated context panicked during creation: called `Result::unwrap()` "
                      "on an `Err` value: unexpected character 'x' while parsing patch version "
                      "number\n"),
    ("build", "error while running Veltrane: "),
]


class StartFailureTest(DesktopTestCase):
    watch_windows = True

    def assert_stops(self, program, message):
        self.assertEqual(program.exit_code(20), 101, program.stderr())
        self.assertIn(message, program.stderr())
        self.assertEqual(self.display.client_windows(), [])

    def test_display_that_cannot_be_opened(self):
        for display in (None, "127.0.0.1:57"):
            with self.subTest(display=display):
                program = self.launch(DISPLAY=display)
                self.assertEqual(program.exit_code(20), 101, program.stderr())
                self.assertRegex(program.stderr(), r"error while running Veltrane: \S")

    def test_profile_folder_that_cannot_be_made(self):
        blocker = self.session.root / "blocker"
        blocker.write_text("a file, not a folder\n")
        cases = [
            ("blocked by a file", self.session.data_home, lambda: self.session.profile_dir.write_text("in the way\n")),
            ("parent is a file", blocker / "share", lambda: None),
            ("in a file system that takes no folders", "/proc/self/veltrane-data", lambda: None),
        ]
        for name, data_home, prepare in cases:
            with self.subTest(name):
                prepare()
                program = self.launch(XDG_DATA_HOME=str(data_home))
                self.assert_stops(program, SETUP_FAILED)
        self.assertEqual(self.session.profile_dir.read_text(), "in the way\n")
        self.assertEqual(blocker.read_text(), "a file, not a folder\n")

    def test_injected_start_up_faults(self):
        for fault, message in FAULTS:
            with self.subTest(fault):
                program = self.launch(VELTRANE_TEST_FAULT=fault)
                self.assert_stops(program, message)


if __name__ == "__main__":
    unittest.main()
