#!/usr/bin/env bash
# make bench: runs every benchmark program of the build (bench/*/) one after another.
set -euo pipefail
build=${1:-build/default}
status=0
for exe in "$build"/bench/*/*_bench; do
  [ -x "$exe" ] || continue
  echo "== $exe"
  "$exe" --benchmark_min_time=0.2 || status=1
done
exit $status
