#!/usr/bin/env bash
# URL parser benchmark: this library next to GLib's g_uri_parse, curl's URL API and
# Boost.URL on the web-platform-tests inputs and on bench/url/addresses.txt, then a table
# of nanoseconds per address and each one's ratio to ours. The figures are medians of 9
# repetitions run in random order, which evens out the load of a busy machine.
# Extra arguments go to the benchmark program (for instance --benchmark_repetitions=10).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
install_packages build bench
cmake --preset bench >/dev/null
cmake --build build/bench --target url_bench
out=build/bench/url_bench.json
build/bench/bench/url_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$out" --benchmark_out_format=json "$@"
python3 - "$out" <<'PY'
import json, sys
rows = {}
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("aggregate_name") != "median":
        continue
    parser, data_set = run["run_name"].split("/")
    rows.setdefault(parser, {})["wpt" if data_set == "0" else "everyday"] = run["ns/address"]
ours = rows["veltrane_url"]
print()
print(f"{'parser':<24}{'WPT ns/addr':>12}{'ratio':>8}{'everyday ns/addr':>18}{'ratio':>8}")
for parser, sets in sorted(rows.items(), key=lambda row: (row[0] != "veltrane_url", row[0])):
    print(f"{parser:<24}{sets['wpt']:>12.0f}{sets['wpt'] / ours['wpt']:>8.2f}"
          f"{sets['everyday']:>18.0f}{sets['everyday'] / ours['everyday']:>8.2f}")
PY
