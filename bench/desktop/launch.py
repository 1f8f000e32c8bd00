#!/usr/bin/env python3
"""Launch benchmark: Veltrane beside a bare WebKitGTK browser (surf), Chromium in app mode and,
when given, another build of Veltrane (--baseline, for example one of the main branch), all on
the same dashboard of the local fake app, each run in a fresh Xvfb desktop and profile, the
subjects alternating. It prints medians and ratios and asserts nothing.

  start     exec until the dashboard's onload reaches the fake app
  memory    PSS of the whole process tree (UI, web, network, GPU...) once loaded and settled
  hand-over exec of a second launch until it has ended (surf has no single instance); while
            Veltrane runs, its second launches alternate with those of the GIO-only forwarder
            (--forwarder, gio_forwarder.c), which forwards to the same running copy: the floor
"""

import argparse
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "desktop"))

from rig import DesktopSession, FakeApp, Program  # noqa: E402
from rig.fake_app import APP_ORIGIN  # noqa: E402
from rig.processes import descendants  # noqa: E402

DASHBOARD = f"{APP_ORIGIN}/dashboard"
SETTLE_SECONDS = 2.0

# Chromium as a sandboxed root run needs, with nothing fetched beside the page: every address
# but loopback goes to a proxy that is not there.
CHROMIUM_FLAGS = ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--no-default-browser-check",
                  "--disable-default-apps", "--disable-extensions", "--password-store=basic",
                  "--proxy-server=http://127.0.0.1:9"]


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def tree_mib(pid):
    return sum(pss_kib(p) for p in [pid] + [child for child, _ in descendants(pid)]) / 1024


def hand_over_ms(session, argv):
    second = Program(session, argv[0], argv[1:])
    code = second.exit_code(30)
    if code is None:
        raise RuntimeError(f"{argv[0]}: the second launch did not end")
    if code != 0:
        raise RuntimeError(f"{argv[0]}: the second launch ended with {code}: {second.stderr()}")
    return (time.monotonic() - second.started_at) * 1000


class Subject:
    def __init__(self, name, argv_for, single_instance, forwarder=None):
        self.name = name
        self.argv_for = argv_for  # session -> argv
        self.single_instance = single_instance
        self.forwarder = forwarder  # a Subject that only collects hand-overs to this one's copy
        self.start_ms, self.memory_mib, self.hand_over_ms = [], [], []

    def run_once(self, fake, hand_overs):
        session = DesktopSession(tempfile.mkdtemp(prefix=f"veltrane-bench-{self.name}-")).start()
        try:
            loads = len(fake.app.events_named("load", "/dashboard"))
            argv = self.argv_for(session)
            program = Program(session, argv[0], argv[1:])
            loaded = fake.app.wait_for_event("load", "/dashboard", count=loads + 1, timeout=60)
            if not loaded:
                raise RuntimeError(f"{self.name}: the dashboard did not load")
            self.start_ms.append((loaded["at"] - program.started_at) * 1000)
            time.sleep(SETTLE_SECONDS)
            self.memory_mib.append(tree_mib(program.pid))
            for _ in range(hand_overs if self.single_instance else 0):
                self.hand_over_ms.append(hand_over_ms(session, argv))
                if self.forwarder:
                    self.forwarder.hand_over_ms.append(hand_over_ms(session, self.forwarder.argv_for(session)))
        finally:
            session.stop()
            session.remove()


def median(values):
    return statistics.median(values) if values else None


def print_table(subjects, runs):
    figures = [("start to onload (ms)", "start_ms"), ("memory, PSS of the tree (MiB)", "memory_mib"),
               ("second launch hand-over (ms)", "hand_over_ms")]
    ours, others = subjects[0], subjects[1:]
    header = f"{'median of ' + str(runs) + ' runs':32}" + "".join(f"{s.name:>12}" for s in subjects)
    header += "".join(f"{ours.name + '/' + s.name:>20}" for s in others)
    print(header)
    for label, attribute in figures:
        values = [median(getattr(s, attribute)) for s in subjects]
        row = f"{label:32}" + "".join(f"{v:12.1f}" if v is not None else f"{'n/a':>12}" for v in values)
        for value in values[1:]:
            ratio = values[0] / value if values[0] is not None and value else None
            row += f"{ratio:20.2f}" if ratio is not None else f"{'n/a':>20}"
        print(row)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default="build/demo/src/veltrane", help="a veltrane built against the fake app")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--hand-overs", type=int, default=5, help="second launches per run of a subject")
    parser.add_argument("--baseline", help="another veltrane built against the fake app, shown as 'baseline'")
    parser.add_argument("--forwarder", help="the GIO-only forwarder (gio_forwarder.c, built)")
    parser.add_argument("--surf", default="surf")
    parser.add_argument("--chromium", default="chromium")
    args = parser.parse_args()
    program = str(Path(args.program).resolve())
    forwarder = None
    if args.forwarder:
        forwarder_path = str(Path(args.forwarder).resolve())
        forwarder = Subject("forwarder", lambda session: [forwarder_path], True)
    subjects = [Subject("veltrane", lambda session: [program], True, forwarder)]
    if args.baseline:
        baseline = str(Path(args.baseline).resolve())
        subjects.append(Subject("baseline", lambda session: [baseline], True))
    subjects += [
        Subject("surf", lambda session: [args.surf, DASHBOARD], False),
        Subject("chromium", lambda session: [args.chromium, *CHROMIUM_FLAGS,
                                             f"--user-data-dir={session.root}/chromium-profile",
                                             f"--app={DASHBOARD}"], True),
    ]
    fake = FakeApp().start()
    try:
        for run in range(args.runs):
            # Alternate the order, so that no subject always follows the same one.
            shift = run % len(subjects)
            for subject in subjects[shift:] + subjects[:shift]:
                subject.run_once(fake, args.hand_overs)
            print(f"run {run + 1}/{args.runs} done", file=sys.stderr)
    finally:
        fake.stop()
    print_table(subjects + ([forwarder] if forwarder else []), args.runs)


if __name__ == "__main__":
    main()
