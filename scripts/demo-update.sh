#!/usr/bin/env bash
# make demo-update: an update installation over older product data. Lays out a sandbox drive map
# under build/demo-update/ (drive C holding data of version 4.3 made by kolva-tool mkdata, the demo
# medium as drive D) and runs kolva-setup from it: in real windows when a display is there,
# otherwise with the update demo script. The conversion window brings the data to version 4.71;
# the script prints what the run showed and the master record before and after.
set -euo pipefail
build=${1:-build/default}
root=$(cd "$(dirname "$0")/.." && pwd)
demo=build/demo-update
drives=$demo/drives
tool="$build/tools/kolva-tool"

rm -rf "$demo"
mkdir -p "$drives/c" "$drives/d" "$demo/mutex" "$demo/shots"
cat > "$drives/drives.ini" <<'INI'
[c]
free = 50000000
INI
"$root/scripts/make-medium.sh" "$build" "$drives/d"
"$tool" mkdata "$drives/c" --version 4.3 --members 500 --banks 120 --seed 1
echo
echo "Master record before the update:"
"$tool" inspect master "$drives/c/WKOLVAD/MIT/stamm.dat"
echo

setup=$(cd "$build/src/app" && pwd)/kolva-setup
args=(--drives "$(cd "$drives" && pwd)" --mutex-dir "$(cd "$demo/mutex" && pwd)")
status=0
# DEMO_SHOW=1: the scripted run in real windows on the display (the pictures of docs/).
show=()
[ -n "${DEMO_SHOW:-}" ] && show=(--show --screen "${DEMO_SCREEN:-1024x768}")
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ] && [ -z "${DEMO_SHOW:-}" ]; then
  echo "Starting kolva-setup in a window (drive C holds data of version 4.3, D the medium)."
  (cd "$drives/d" && "$setup" "${args[@]}" --transcript "$root/$demo/transcript.jsonl") || status=$?
else
  echo "Running kolva-setup with the script $root/media/demo-update-script.txt"
  (cd "$drives/d" && "$setup" "${args[@]}" --script "$root/media/demo-update-script.txt" \
      --transcript "$root/$demo/transcript.jsonl" --shots "$root/$demo/shots" --fast --sound none \
      "${show[@]}" \
      2> "$root/$demo/stderr.txt") || status=$?
fi

echo
echo "What the update showed (transcript: $demo/transcript.jsonl):"
"$root/scripts/print-transcript.sh" "$demo/transcript.jsonl"
if compgen -G "$demo/shots/*.png" > /dev/null; then
  echo "Pictures of the windows: $demo/shots/"
  ls "$demo/shots"
fi
echo
echo "Master record after the update:"
"$tool" inspect master "$drives/c/WKOLVAD/MIT/stamm.dat"
"$tool" inspect keyed "$drives/c/WKOLVAD/MIT/bankdat.ix1" --key 8 | tail -1
"$tool" inspect keyed "$drives/c/WKOLVAD/MIT/bankdat.dat" | tail -2
exit $status
