"""A network of its own for one test file: a network namespace whose loopback only the file's
own processes use, so that files serving the fake app on its fixed addresses run side by side.
Root makes one directly; anyone else makes one inside a user namespace whose root is that user,
and runs the file in a further one as the user again."""

import functools
import os
import subprocess
import sys

_MARK = "VELTRANE_OWN_NETWORK_READY"


def _prefix():
    """The argv that runs a command in a network of its own with its loopback up."""
    up = 'ip link set lo up && exec "$@"'
    if os.geteuid() == 0:
        return ["unshare", "--net", "--", "sh", "-c", up, "sh"]
    back = f'ip link set lo up && exec unshare --user --map-user={os.getuid()} --map-group={os.getgid()} -- "$@"'
    return ["unshare", "--user", "--map-root-user", "--net", "--", "sh", "-c", back, "sh"]


@functools.cache
def usable():
    """None when this machine lets this user make one, otherwise why not."""
    try:
        probe = subprocess.run([*_prefix(), "true"], capture_output=True, text=True, timeout=10)
    except OSError as error:
        return f"unshare: {error.strerror}"
    return None if probe.returncode == 0 else (probe.stderr.strip() or f"exit code {probe.returncode}")


def run_inside(argv):
    """Replaces this process with argv run in a network of its own (once)."""
    if os.environ.get(_MARK):
        return
    os.environ[_MARK] = "1"
    os.execvp(_prefix()[0], [*_prefix(), *argv])


if __name__ == "__main__":
    # For the build: prints nothing when a network of its own can be made, else the reason.
    reason = usable()
    print(reason or "", end="")
    sys.exit(0)
