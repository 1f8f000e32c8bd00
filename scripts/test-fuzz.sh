#!/usr/bin/env bash
# Fuzz targets: built with clang 16, libc++ and libFuzzer under AddressSanitizer and UBSan,
# each run for a bounded time (VELTRANE_FUZZ_SECONDS, 45 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset fuzz -DVELTRANE_FUZZ_SECONDS="${VELTRANE_FUZZ_SECONDS:-45}" >/dev/null
cmake --build build/fuzz
ctest --test-dir build/fuzz/fuzz -L fuzz --output-on-failure -j "$(nproc)"
