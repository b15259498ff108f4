#!/usr/bin/env bash
# Runs the libFuzzer targets, one after another, each for MINUTES minutes (default 10).
#   scripts/fuzz.sh [MINUTES] [TARGET...]
# TARGET: catalogue, archive, keyed, master, backupset, banklist (default all: fuzz/corpus/*).
# Builds the fuzz preset (clang) first. Each target starts from its committed corpus
# fuzz/corpus/TARGET and grows a working corpus under build/fuzz/work/TARGET; inputs that fail
# are written to build/fuzz/findings/TARGET. Copy a failing input into fuzz/corpus/TARGET once the
# fault is fixed, so the replay test keeps it fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=()
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j "${JOBS:-2}" --target "${targets[@]/#/fuzz_}"

status=0
for t in "${targets[@]}"; do
  work=build/fuzz/work/$t
  findings=build/fuzz/findings/$t
  mkdir -p "$work" "$findings"
  echo "== $t: $minutes minutes"
  # A fresh temporary folder per run: the targets lay out their drive maps there.
  tmp=$(mktemp -d)
  if ! TMPDIR=$tmp build/fuzz/fuzz/fuzz_"$t" "$work" "fuzz/corpus/$t" \
      -max_total_time=$((minutes * 60)) -max_len=8192 -timeout=10 -rss_limit_mb=1024 \
      -artifact_prefix="$findings/" -print_final_stats=1 2>"build/fuzz/$t.log"; then
    status=1
    echo "   found a failing input: see build/fuzz/$t.log and $findings/"
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ *DONE)' "build/fuzz/$t.log" || true
  rm -rf "$tmp"
done
exit $status
