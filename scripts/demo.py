#!/usr/bin/env python3
"""Runs the program against the bundled demo of the hosted app (the local fake the tests use,
on 127.0.0.1:47811, with its outside site on 127.0.0.2:47812).

With a display, the window opens there and the demo ends when it is closed. Without one, the
program runs in a private Xvfb desktop with openbox; once the dashboard has loaded, a screenshot
of the window is saved and its path printed, and everything started here is stopped."""

import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "desktop"))

from rig import DesktopSession, FakeApp, Program  # noqa: E402
from rig.fake_app import APP_ORIGIN, OUTSIDE_ORIGIN  # noqa: E402
from rig.processes import wait_until  # noqa: E402


def start_demo_app():
    try:
        return FakeApp().start()
    except OSError as error:
        sys.exit(f"cannot serve the demo app on {APP_ORIGIN} and {OUTSIDE_ORIGIN}: {error}")


def run_on_display(program):
    demo = start_demo_app()
    print(f"demo app on {APP_ORIGIN}; close the window to end the demo")
    try:
        return subprocess.run([program]).returncode
    except KeyboardInterrupt:
        return 130
    finally:
        demo.stop()


def colours(path):
    done = subprocess.run(["convert", str(path), "-format", "%k", "info:"], capture_output=True, text=True)
    return int(done.stdout) if done.returncode == 0 and done.stdout.strip().isdigit() else 0


def run_headless(program, screenshot):
    demo = start_demo_app()
    session = DesktopSession(tempfile.mkdtemp(prefix="veltrane-demo-"))
    try:
        session.start()
        print(f"no display: running in a virtual one ({session.display_name})")
        veltrane = Program(session, program)
        window = veltrane.window(30)
        if not demo.app.wait_for_event("load", "/dashboard", timeout=30):
            print("the dashboard did not load", file=sys.stderr)
            return 1
        # The load event comes before the first paint: wait until the page shows more than its
        # background, then take the window with its frame.
        shoot = lambda *frame: subprocess.run(["import", *frame, "-window", str(window), str(screenshot)],
                                              env=session.env(), capture_output=True).returncode == 0
        wait_until(lambda: shoot() and colours(screenshot) > 16, 10, interval=0.2)
        shoot("-frame")
        print(f"screenshot of the window on the dashboard: {screenshot}")
        session.display.close(window)
        code = veltrane.exit_code(15)
        if code != 0:
            print(f"the program ended with {code}", file=sys.stderr)
        return 0 if code == 0 else 1
    finally:
        session.stop()
        demo.stop()
        session.remove()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("program", help="the demo build's veltrane")
    parser.add_argument("--screenshot", default=None, help="where a run without a display saves its screenshot")
    args = parser.parse_args()
    program = str(Path(args.program).resolve())
    if os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"):
        return run_on_display(program)
    screenshot = Path(args.screenshot or Path(program).parent / "veltrane-demo.png").resolve()
    return run_headless(program, screenshot)


if __name__ == "__main__":
    sys.exit(main())
