#!/usr/bin/env bash
# Real-window and process tests: the desktop build, each test in its own Xvfb desktop against
# the local fake of the hosted app. Tests that share the fake's fixed port take turns (CTest
# resource lock); the others run beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset desktop >/dev/null
cmake --build build/desktop
# A real desktop has timing of its own (window manager, engine processes): a test that fails is
# run once more before it counts, and the first failure's output stays in the log.
# Each test runs a desktop and the engine's processes of its own: half as many at once as there
# are cores.
jobs=$(( $(nproc) / 2 ))
ctest --test-dir build/desktop -L desktop --output-on-failure -j "$(( jobs > 0 ? jobs : 1 ))" --repeat until-pass:2
