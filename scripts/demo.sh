#!/usr/bin/env bash
# make demo: builds the demo installation medium from media/, lays out a sandbox drive map under
# build/demo/ (the medium as drive D, an empty drive C) and runs a first installation from it: in
# real windows when a display is there, otherwise with the demo script, printing the messages and
# windows the run showed and saving a PNG of every window.
set -euo pipefail
build=${1:-build/default}
root=$(cd "$(dirname "$0")/.." && pwd)
demo=${DEMO_DIR:-build/demo}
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

source "$root/scripts/demo-lib.sh"
run_setup "$build" "$demo" "$root/media/demo-script.txt" \
  "Starting kolva-setup in a window (drive D holds the medium, C is empty)." "the installation"
echo "Installed on drive C ($drives/c):"
(cd "$drives/c" && find . -mindepth 1 | sort | sed 's/^/  /')
exit $status
