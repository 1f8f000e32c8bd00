#!/usr/bin/env bash
# Launch benchmark of the demo build against surf and Chromium in app mode, under Xvfb.
# Prints a table; asserts nothing. Arguments go to launch.py (for example --runs 11).
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/deps.sh
install_packages build display bench
cmake --preset demo >/dev/null
cmake --build build/demo
exec python3 bench/desktop/launch.py --program build/demo/src/veltrane "$@"
