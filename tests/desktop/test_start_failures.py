"""Start-up failures a user can meet (no display, a profile folder that cannot be made, a
program module that is missing or broken) and those only a test build can cause (through its
fault hooks): each ends with 101 and its message on standard error, and no window is ever shown.
None of these reaches the network."""

import shutil
import unittest
from pathlib import Path

from rig import DesktopTestCase, Program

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
MODULE = "veltrane-backend.so"
MODULE_FAILED = "unable to load the program's backend module: "
WEB_MODULE = "web-extensions/veltrane_web_extension.so"
WEB_MODULE_FAILED = "unable to load the program's web-process module: "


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


    def test_backend_module_that_cannot_be_loaded(self):
        """The executable alone, or beside a module that is not one, in the build tree's layout
        (together) and an installed one (bin/ and lib/veltrane/)."""
        # A shared object that the executable does not load itself and that runs nothing when loaded.
        other_library = Path("/usr/lib/x86_64-linux-gnu/libbrotlicommon.so.1")
        cases = [
            ("missing", "", None, "cannot open shared object file"),
            ("not a shared object", "", b"not a module\n", "file too short"),
            ("without the entry", "", other_library.read_bytes(), "undefined symbol: veltrane_backend_main"),
            ("installed, not a shared object", "../lib/veltrane", b"not a module\n" * 8, "invalid ELF header"),
        ]
        for name, module_folder, content, reason in cases:
            with self.subTest(name):
                tree = self.session.root / name.replace(" ", "-") / "bin"
                tree.mkdir(parents=True)
                shutil.copy(self.program_path, tree / "veltrane")
                module = (tree / module_folder / MODULE).resolve()
                if content is not None:
                    module.parent.mkdir(parents=True, exist_ok=True)
                    module.write_bytes(content)
                program = Program(self.session, tree / "veltrane", (), self.session.env())
                self.assert_stops(program, MODULE_FAILED)
                self.assertIn(str(module if content is not None else tree / MODULE), program.stderr())
                self.assertIn(reason, program.stderr())

    def test_web_process_module_that_cannot_be_loaded(self):
        """The program with its backend module but without the module the engine loads into its
        web processes: it does not run with the window's checks alone."""
        backend = Path(self.program_path).with_name(MODULE)
        cases = [
            ("without its folder", None, "cannot open shared object file"),
            ("not a shared object", b"not a module\n", "file too short"),
        ]
        for name, content, reason in cases:
            with self.subTest(name):
                tree = self.session.root / name.replace(" ", "-")
                tree.mkdir(parents=True)
                shutil.copy(self.program_path, tree / "veltrane")
                shutil.copy(backend, tree / MODULE)
                if content is not None:
                    (tree / WEB_MODULE).parent.mkdir()
                    (tree / WEB_MODULE).write_bytes(content)
                program = Program(self.session, tree / "veltrane", (), self.session.env())
                self.assert_stops(program, SETUP_FAILED + WEB_MODULE_FAILED)
                self.assertIn(str(tree / WEB_MODULE), program.stderr())
                self.assertIn(reason, program.stderr())


if __name__ == "__main__":
    unittest.main()
