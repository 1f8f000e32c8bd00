"""The profile folder as the engine will use it: one that exists but cannot be written stops the
start like one that cannot be made (101, the system's reason), and a disk that fills up later
is told to the user once on standard error while the window goes on. Root writes whatever the
permission bits say, so a folder is made read-only or small for the program alone, in a mount
namespace of its own (a read-only bind mount, a small tmpfs); anyone else is held to the bits."""

import errno
import os
import unittest

from rig import DesktopTestCase
from rig.mount_namespace import mount_namespace_command
from rig.program import Program
from rig.processes import wait_until

SETUP_FAILED = "Failed to setup app: error encountered during setup hook: "
WRITE_FAILED = "Veltrane cannot save the app's data"


class ProfileTest(DesktopTestCase):
    uses_fake_app = True
    watch_windows = True

    def launch_with_mount(self, mount_script, folder):
        """The program in a mount namespace of its own, after `mount_script` ran on `folder`."""
        command, reason = mount_namespace_command()
        if command is None:
            self.skipTest(f"the program cannot have a mount namespace of its own here: {reason}")
        script = f'{mount_script} && exec "$2"'
        return Program(self.session, command[0],
                       [*command[1:], "sh", "-c", script, "sh", folder, self.program_path], self.session.env())

    def test_profile_folder_that_cannot_be_written_stops_the_start(self):
        profile = self.session.profile_dir
        profile.mkdir(parents=True)
        (profile / "cookies.sqlite").write_text("kept\n")
        if os.geteuid() == 0:
            program = self.launch_with_mount('mount --bind "$1" "$1" && mount -o remount,bind,ro "$1"', profile)
            reason = "Read-only file system"
        else:
            profile.chmod(0o555)
            self.addCleanup(profile.chmod, 0o755)
            program = self.launch()
            reason = "Permission denied"
        self.assertEqual(program.exit_code(20), 101, program.stderr())
        self.assertIn(f'{SETUP_FAILED}cannot use the profile folder "{profile}": {reason}', program.stderr())
        self.assertEqual(self.display.client_windows(), [])
        self.assertEqual(sorted(p.name for p in profile.iterdir()), ["cookies.sqlite"])
        self.assertEqual((profile / "cookies.sqlite").read_text(), "kept\n")

    def test_full_disk_is_told_once_and_the_window_goes_on(self):
        data_home = self.session.data_home
        loads = len(self.fake.app.events_named("load", "/dashboard"))
        program = self.launch_with_mount('mount -t tmpfs -o size=32m tmpfs "$1"', data_home)
        window = program.window()
        self.assertIsNotNone(self.fake.app.wait_for_event("load", "/dashboard", count=loads + 1))
        self.assertNotIn(WRITE_FAILED, program.stderr())

        # Fill the program's tmpfs from outside its namespace.
        filler = f"/proc/{program.pid}/root{data_home}/filler"
        with open(filler, "wb") as out:
            try:
                while True:
                    out.write(b"\0" * 65536)
                    out.flush()
            except OSError as error:
                self.assertEqual(error.errno, errno.ENOSPC)

        for page in ("/page/own", "/dashboard", "/page/own", "/dashboard"):
            count = len(self.fake.app.events_named("load", page))
            self.click_tile(window, "own")  # to the own page and back
            self.assertIsNotNone(self.fake.app.wait_for_event("load", page, count=count + 1))
        self.assertTrue(wait_until(lambda: WRITE_FAILED in program.stderr(), 10), program.stderr())
        told = [line for line in program.stderr().splitlines() if WRITE_FAILED in line]
        self.assertEqual(told, [f"{WRITE_FAILED} (sign-ins, settings) in \"{self.session.profile_dir}\": "
                                "No space left on device. What the app keeps from now on may be lost."])
        self.assertTrue(program.running())
        self.assert_closes_with_zero(program, window)


if __name__ == "__main__":
    unittest.main()
