"""The program under test, started in a test's desktop session."""

import itertools
import subprocess

_numbers = itertools.count(1)


class Program:
    TITLE = "^Veltrane$"

    def __init__(self, session, path, args=(), env=None):
        number = next(_numbers)
        self.session = session
        self.stdout_path = session.logs / f"program-{number}.out"
        self.stderr_path = session.logs / f"program-{number}.err"
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = session.start_process_with([str(path), *map(str, args)],
                                                      env if env is not None else session.env(),
                                                      stdout=out, stderr=err)
        self.pid = self.process.pid
        self.started_at = self.process.started_at

    def exit_code(self, timeout=20.0):
        """The exit code, or None when the program still runs after timeout seconds."""
        return self.process.wait(timeout)

    def running(self):
        return self.process.poll() is None

    def stderr(self):
        return self.stderr_path.read_text(errors="replace")

    def window(self, timeout=20.0):
        """The program's visible window titled "Veltrane", once it is there."""
        return self.session.display.wait_for_window(self.TITLE, timeout, pid=self.pid)

    def windows(self):
        return self.session.display.windows_named(self.TITLE, pid=self.pid)
