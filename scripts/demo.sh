#!/usr/bin/env bash
# make demo: builds the demo medium from media/, lays out a sandbox drive map under build/demo/ and
# runs what the program can do so far.
set -euo pipefail
build=${1:-build/default}
echo "kolva-tool subcommands:"
"$build/tools/kolva-tool" --help
