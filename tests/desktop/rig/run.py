"""Runs one test file for CTest: 0 when every test passed, 1 when one failed, and SKIPPED when
none failed but one was skipped, which CTest then reports as not run rather than as passed."""

import sys
import unittest

SKIPPED = 77


def main():
    result = unittest.main(module=None, argv=[sys.argv[0], "-v", *sys.argv[1:]], exit=False).result
    if not result.wasSuccessful():
        return 1
    return SKIPPED if result.skipped else 0


if __name__ == "__main__":
    sys.exit(main())
