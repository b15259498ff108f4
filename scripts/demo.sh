#!/usr/bin/env bash
# make demo: builds the demo medium from media/, lays out a sandbox drive map under build/demo/ and
# runs what the program can do so far.
set -euo pipefail
build=${1:-build/default}
echo "kolva-tool subcommands:"
"$build/tools/kolva-tool" --help

# Sandbox drive map: C: the target drive with 50 MB reported free, E: a drive without its medium,
# F: a write-protected medium, Z: the host's root.
drives=build/demo/drives
rm -rf "$drives"
mkdir -p "$drives/c" "$drives/e" "$drives/f"
ln -s / "$drives/z"
cat > "$drives/drives.ini" <<'INI'
[c]
free = 50000000
[e]
ready = no
[f]
protected = yes
INI
echo
"$build/tools/kolva-tool" drives --drives "$drives"
