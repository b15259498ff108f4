#!/usr/bin/env bash
# make demo: builds the demo installation medium from media/, lays out a sandbox drive map under
# build/demo/ (the medium as drive D, an empty drive C) and runs a first installation from it: in
# real windows when a display is there, otherwise with the demo script, printing the messages and
# windows the run showed and saving a PNG of every window.
set -euo pipefail
build=${1:-build/default}
root=$(cd "$(dirname "$0")/.." && pwd)
demo=build/demo
drives=$demo/drives

# Sandbox drive map: C the target drive with 50 MB reported free, D the medium, E a drive without
# its medium, F a write-protected medium.
rm -rf "$demo"
mkdir -p "$drives/c" "$drives/d" "$drives/e" "$drives/f" "$demo/mutex" "$demo/shots"
cat > "$drives/drives.ini" <<'INI'
[c]
free = 50000000
[e]
ready = no
[f]
protected = yes
INI
"$root/scripts/make-medium.sh" "$build" "$drives/d"
"$build/tools/kolva-tool" drives --drives "$drives"
echo

setup=$(cd "$build/src/app" && pwd)/kolva-setup
args=(--drives "$(cd "$drives" && pwd)" --mutex-dir "$(cd "$demo/mutex" && pwd)")
status=0
# DEMO_SHOW=1: the scripted run in real windows on the display (the pictures of docs/).
show=()
[ -n "${DEMO_SHOW:-}" ] && show=(--show --screen "${DEMO_SCREEN:-1024x768}")
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ] && [ -z "${DEMO_SHOW:-}" ]; then
  echo "Starting kolva-setup in a window (drive D holds the medium, C is empty)."
  (cd "$drives/d" && "$setup" "${args[@]}" --transcript "$root/$demo/transcript.jsonl") || status=$?
else
  echo "Running kolva-setup with the demo script $root/media/demo-script.txt"
  (cd "$drives/d" && "$setup" "${args[@]}" --script "$root/media/demo-script.txt" \
      --transcript "$root/$demo/transcript.jsonl" --shots "$root/$demo/shots" --fast --sound none \
      "${show[@]}" \
      2> "$root/$demo/stderr.txt") || status=$?
fi

echo
echo "What the installation showed (transcript: $demo/transcript.jsonl):"
"$root/scripts/print-transcript.sh" "$demo/transcript.jsonl"
if compgen -G "$demo/shots/*.png" > /dev/null; then
  echo "Pictures of the windows: $demo/shots/"
  ls "$demo/shots"
fi
echo "Installed on drive C ($drives/c):"
(cd "$drives/c" && find . -mindepth 1 | sort | sed 's/^/  /')
exit $status
