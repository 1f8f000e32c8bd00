"""Runs one test file for CTest: 0 when every test passed, 1 when one failed, and SKIPPED when
none failed but one was skipped, which CTest then reports as not run rather than as passed.
With VELTRANE_OWN_NETWORK set, the file runs in a network of its own (rig/own_network.py)."""

import os
import sys
import unittest

from rig import own_network

SKIPPED = 77


def main():
    if os.environ.get("VELTRANE_OWN_NETWORK"):
        own_network.run_inside([sys.executable, "-m", "rig.run", *sys.argv[1:]])
    result = unittest.main(module=None, argv=[sys.argv[0], "-v", *sys.argv[1:]], exit=False).result
    if not result.wasSuccessful():
        return 1
    return SKIPPED if result.skipped else 0


if __name__ == "__main__":
    sys.exit(main())
