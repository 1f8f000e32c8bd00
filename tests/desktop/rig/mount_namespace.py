"""A mount namespace of its own for a program under test, where a test may mount over the
test's folders without touching the machine's. Root makes one directly; anyone else makes it
inside a user namespace of its own whose root is that user, where the kernel allows one."""

import functools
import os
import subprocess


@functools.cache
def mount_namespace_command():
    """(command, None): the argv prefix that runs a program in a mount namespace of its own;
    (None, reason) when this machine lets this user make none."""
    command = ["unshare", "--mount", "--propagation", "private"]
    if os.geteuid() != 0:
        command[1:1] = ["--map-root-user"]
    try:
        probe = subprocess.run([*command, "true"], capture_output=True, text=True, timeout=10)
    except OSError as error:
        return None, f"{command[0]}: {error.strerror}"
    if probe.returncode != 0:
        return None, f"{' '.join(command)} failed: {probe.stderr.strip()}"
    return command, None
