#!/usr/bin/env bash
# make bench: runs every benchmark of bench/README.md's table: each benchmark program of the build
# (bench/*/) one after another, then bench/whole_run.sh with WHOLE_RUNS repetitions (default 3).
set -euo pipefail
build=${1:-build/default}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for exe in "$build"/bench/*/*_bench; do
  [ -x "$exe" ] || continue
  echo "== $exe"
  "$exe" --benchmark_min_time=0.2 || status=1
done
echo "== bench/whole_run.sh"
"$root/bench/whole_run.sh" "$build" "${WHOLE_RUNS:-3}" || status=1
exit $status
