#!/usr/bin/env bash
# make test and make check: ctest with the preset and the arguments given, then the slowest cases
# of that run, whatever its outcome, and what a --label-exclude left out. Exits with ctest's status.
# Usage: scripts/run-tests.sh BUILD PRESET [CTEST ARGUMENT]...
set -uo pipefail
build=$1
preset=$2
shift 2
results="$(realpath "$build")/ctest-last-run.xml"
rm -f "$results"
ctest --preset "$preset" --output-junit "$results" "$@"
status=$?
if [ -f "$results" ]; then
  python3 - "$results" <<'PY'
import sys
import xml.etree.ElementTree as ET

cases = [(float(c.get("time", "0")), c.get("name", "?"))
         for c in ET.parse(sys.argv[1]).getroot().iter("testcase")]
cases.sort(reverse=True)
print(f"\nSlowest of the {len(cases)} cases run (seconds):")
for seconds, name in cases[:10]:
    print(f"  {seconds:8.2f}  {name}")
PY
fi
previous=""
for arg in "$@"; do
  if [ "$previous" = --label-exclude ] || [ "$previous" = -LE ]; then
    left=$(ctest --test-dir "$build" -N -L "$arg" | sed -n 's/^Total Tests: //p')
    echo "Not run: the ${left:-0} cases labelled $arg (ctest --test-dir $build -L $arg runs them)."
  fi
  previous=$arg
done
exit $status
