#!/usr/bin/env bash
# quiet-build.sh PRESET BUILD JOBS: configures and builds the preset with JOBS jobs for the demos,
# its output going to BUILD.log. One line tells how far the build is (the build's own percentage
# and the time so far; on a terminal the line is rewritten in place, otherwise a new line when the
# percentage has moved on and at most every ten seconds), and the last one how long it took. A
# failed build's output is shown without make's directory lines and the progress lines.
set -uo pipefail
preset=$1 build=$2 jobs=$3
log=$build.log
mkdir -p "$(dirname "$build")"
first=""
[ -f "$build/CMakeCache.txt" ] || first=" (the first build: later ones redo only what changed)"
echo "Building in $build with $jobs jobs (output: $log)"
start=$SECONDS
{ cmake --preset "$preset" && cmake --build "$build" -j "$jobs"; } >"$log" 2>&1 &
pid=$!

tty=""
[ -t 1 ] && tty=1
shown=-1 said=0
progress() {
  local percent
  percent=$(grep -o '^\[ *[0-9]*%\]' "$log" 2>/dev/null | tail -n 1 | tr -dc '0-9')
  [ -n "$percent" ] || return 0
  local elapsed=$((SECONDS - start))
  if [ -n "$tty" ]; then
    printf '\r  %3d%% built, %d s so far' "$percent" "$elapsed"
  elif [ "$percent" != "$shown" ] && [ $((elapsed - said)) -ge 10 ]; then
    printf '  %3d%% built, %d s so far\n' "$percent" "$elapsed"
    said=$elapsed
  else
    return 0
  fi
  shown=$percent
}
while kill -0 "$pid" 2>/dev/null; do
  sleep 1
  progress
done
wait "$pid"
status=$?
[ -n "$tty" ] && [ "$shown" != -1 ] && printf '\r\033[K'
if [ "$status" != 0 ]; then
  grep -v -E '^(g?make\[[0-9]+\]: (Entering|Leaving) directory|\[ *[0-9]+%\] )' "$log"
  echo "The build failed after $((SECONDS - start)) s; its whole output: $log"
  exit 1
fi
if grep -q '^\[ *[0-9]*%\] \(Building\|Linking\)' "$log"; then
  echo "Built in $((SECONDS - start)) s$first."
else
  echo "Nothing to build: $build is up to date."
fi
