#!/bin/sh
# BigValue beside break_infinity.js on add, multiply and compare of values with mixed exponents
# 0 .. 300, in one run: installs the library with npm into a temporary folder (removed at the
# end; nothing lands in the repository), runs both and prints operations per second and the
# ratios. Needs node and npm, and a release build of the benchmarks:
#   cmake --preset release && cmake --build --preset release --target velmora_bench_bignum
#   bench/bignum/compare_break_infinity.sh [build/release]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/release}
bench="$build/bench/bignum/velmora_bench_bignum"
[ -x "$bench" ] || { echo "no $bench: build the release benchmarks first" >&2; exit 2; }
command -v node >/dev/null && command -v npm >/dev/null || { echo "node and npm are needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm install --silent --no-audit --no-fund --no-save break_infinity.js >/dev/null)

js=$(node "$here/break_infinity_bench.js" "$work/node_modules/break_infinity.js")
"$bench" --benchmark_filter='BM_BigValueMixed' --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$work/cpp.json"

python3 - "$work/cpp.json" "$js" <<'PY'
import json, sys
cpp = json.load(open(sys.argv[1]))
js = json.loads(sys.argv[2])
rates = {}
for b in cpp["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    name = b["run_name"].replace("BM_BigValueMixed", "").lower()
    rates[name] = b["items_per_second"]
print(f"{'operation':<10}{'BigValue M/s':>14}{'break_infinity.js M/s':>24}{'ratio':>8}")
for op in ("add", "multiply", "compare"):
    print(f"{op:<10}{rates[op] / 1e6:>14.1f}{js[op] / 1e6:>24.1f}{rates[op] / js[op]:>8.2f}")
PY
