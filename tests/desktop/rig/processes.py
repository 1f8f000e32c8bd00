"""Starting and stopping the processes of a test, each by its PID."""

import os
import signal
import subprocess
import time


def _stat_fields(pid):
    """The fields of /proc/PID/stat after the command name, or None once the process is gone."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8", errors="replace") as stat:
            data = stat.read()
    except OSError:
        return None
    return data.rpartition(")")[2].split()


def _start_time(pid):
    """The start time of a living process (a zombie counts as gone), or None."""
    fields = _stat_fields(pid)
    return fields[19] if fields and fields[0] != "Z" else None


def descendants(pid):
    """PIDs of every living process below PID, each with its start time (to survive PID reuse)."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            fields = _stat_fields(entry)
            if fields:
                children.setdefault(int(fields[1]), []).append(int(entry))
    found, stack = [], [pid]
    while stack:
        for child in children.get(stack.pop(), []):
            found.append((child, _start_time(child)))
            stack.append(child)
    return found


def web_processes(pid):
    """PIDs of the engine's web processes below PID (the kernel cuts the name to 15 bytes)."""
    return [child for child, _ in descendants(pid) if _command(child).startswith("WebKitWebProc")]


def _command(pid):
    try:
        with open(f"/proc/{pid}/comm", encoding="utf-8", errors="replace") as comm:
            return comm.read().strip()
    except OSError:
        return ""


def peak_memory_kib(pid):
    """The peak resident memory of a process (VmHWM), in KiB."""
    with open(f"/proc/{pid}/status", encoding="utf-8") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmHWM for {pid}")


def _signal_if_same(pid, start_time, signum):
    if start_time is not None and _start_time(pid) == start_time:
        try:
            os.kill(pid, signum)
        except ProcessLookupError:
            pass


def _wait_gone(pids, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if all(_start_time(pid) != start for pid, start in pids):
            return True
        time.sleep(0.02)
    return False


class Started:
    """A process this test started; stop() ends it and everything it left below it."""

    def __init__(self, argv, **popen_args):
        self.argv = list(argv)
        self.popen = subprocess.Popen(self.argv, **popen_args)
        self.pid = self.popen.pid
        self.started_at = time.monotonic()
        self._tree = []

    def poll(self):
        self.remember_tree()
        return self.popen.poll()

    def remember_tree(self):
        """Notes the current children, so that they are found even after this process exits."""
        if self.popen.poll() is None:
            known = {pid for pid, _ in self._tree}
            self._tree += [p for p in descendants(self.pid) if p[0] not in known]

    def wait(self, timeout):
        """The exit code, or None when the process still runs after timeout seconds."""
        self.remember_tree()
        try:
            return self.popen.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self, grace=3.0):
        self.remember_tree()
        if self.popen.poll() is None:
            self.popen.send_signal(signal.SIGTERM)
            try:
                self.popen.wait(grace)
            except subprocess.TimeoutExpired:
                self.popen.kill()
                self.popen.wait()
        left = [(pid, start) for pid, start in self._tree if _start_time(pid) == start]
        for pid, start in left:
            _signal_if_same(pid, start, signal.SIGTERM)
        if not _wait_gone(left, grace):
            for pid, start in left:
                _signal_if_same(pid, start, signal.SIGKILL)
            _wait_gone(left, grace)


def wait_until(condition, timeout, interval=0.02):
    """Polls condition until it gives a true value, which it returns; None after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)
