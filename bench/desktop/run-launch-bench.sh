#!/usr/bin/env bash
# Launch benchmark of the demo build against surf, Chromium in app mode and the GIO-only
# forwarder, under Xvfb. Prints a table; asserts nothing. Arguments go to launch.py (for
# example --runs 11, or --baseline OTHER/build/demo/src/veltrane to compare another build).
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/deps.sh
install_packages build display bench
cmake --preset demo >/dev/null
cmake --build build/demo
mkdir -p build/demo/bench
# shellcheck disable=SC2046
cc -O2 -Wall -o build/demo/bench/gio-forwarder bench/desktop/gio_forwarder.c \
    $(pkg-config --cflags --libs gio-2.0)
exec python3 bench/desktop/launch.py --program build/demo/src/veltrane \
    --forwarder build/demo/bench/gio-forwarder "$@"
