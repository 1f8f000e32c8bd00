#!/usr/bin/env bash
# Release programs: builds the configurations that users get (default, demo and the Windows
# program, win32) and checks that no executable or shared library of theirs carries a test hook.
set -euo pipefail
cd "$(dirname "$0")/.."
builds=()
for preset in default demo win32; do
    cmake --preset "$preset" >/dev/null
    cmake --build "build/$preset"
    builds+=("build/$preset")
done
scripts/find-test-hooks.py "${builds[@]}"
