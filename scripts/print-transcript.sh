#!/usr/bin/env bash
# print-transcript.sh TRANSCRIPT: the windows, messages and exit status of a kolva-setup run, one
# line each, from its transcript (--transcript).
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: print-transcript.sh TRANSCRIPT" >&2; exit 2; }
sed -n -e 's/^{"event":"window","class":"\([^"]*\)","caption":"\([^"]*\)".*/  window  \1: \2/p' \
       -e 's/^{"event":"message","caption":"[^"]*","text":"\(.*\)"}$/  message \1/p' \
       -e 's/^{"event":"exit","status":\([0-9]*\)}$/  exit status \1/p' "$1"
