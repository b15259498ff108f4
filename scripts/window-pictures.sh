#!/usr/bin/env bash
# window-pictures.sh BUILD [OUTDIR]: runs the demo's first installation and its update with their
# scripts in real windows on an X server of their own (xvfb-run, package xvfb) and keeps a PNG of
# every window in OUTDIR (default docs/pictures): first-NN-CLASS.png and update-NN-CLASS.png,
# numbered in the order the windows opened.
set -euo pipefail
build=${1:-build/default}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$root/docs/pictures}
command -v xvfb-run > /dev/null || { echo "xvfb-run is missing (Debian package xvfb)" >&2; exit 1; }
cd "$root"
mkdir -p "$out"
rm -f "$out"/first-*.png "$out"/update-*.png

run() {  # run DEMO-SCRIPT DEMO-DIR PREFIX
  xvfb-run -a -s "-screen 0 1024x768x24" \
    env DEMO_SHOW=1 DEMO_SCREEN=1024x768 QT_QPA_PLATFORM=xcb "scripts/$1" "$build" > /dev/null
  for shot in "build/$2/shots"/*.png; do
    cp "$shot" "$out/$3-$(basename "$shot")"
  done
}
run demo.sh demo first
run demo-update.sh demo-update update
ls -l "$out"
