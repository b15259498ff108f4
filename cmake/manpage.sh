#!/usr/bin/env bash
# The manual page of a program, made from its own --help and --version by help2man, so that the
# page says what the program says: its DESCRIPTION, OPTIONS, EXIT STATUS, ENVIRONMENT, FILES and
# EXAMPLES are the paragraphs of --help.
#   cmake/manpage.sh PROGRAM NAME SEE_ALSO OUT
# PROGRAM: the built program; NAME: the page's one-line description; SEE_ALSO: the other page
# ("kolva-tool(1)"); OUT: the page (OUT.gz beside it is the compressed copy the package installs).
# A program whose --help lists subcommands ("  NAME  SUMMARY" lines, as kolva-tool's does) gets a
# section SUBCOMMANDS with each subcommand's own --help, word for word.
set -euo pipefail
program=$1 name=$2 see_also=$3 out=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Text as it is, in roff: no filling, backslashes and dashes escaped, no line read as a request.
verbatim() {
  echo ".nf"
  sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\([.']\)/\\\\\&\1/"
  echo ".fi"
}

{
  subcommands=$("$program" --help | sed -n 's/^  \([a-z][a-z0-9-]*\)  .*/\1/p')
  if [ -n "$subcommands" ]; then
    echo "[SUBCOMMANDS]"
    for sub in $subcommands; do
      echo ".SS $sub"
      "$program" "$sub" --help | verbatim
    done
  fi
  echo "[SEE ALSO]"
  echo ".BR ${see_also%(*} (${see_also#*(}"
} >"$work/include"

# help2man makes the sections ENVIRONMENT, FILES and EXAMPLES of the lines "Environment:",
# "Files:" and "Examples:" of --help, and a section of its own of a line "*Name*": the program it
# runs is a stand-in of the same name that turns "Exit status:" into "*Exit status*".
real=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
mkdir "$work/bin"
stand_in=$work/bin/$(basename "$program")
printf '#!/bin/sh\n"%s" "$@" | sed "s/^Exit status:\\$/*Exit status*/"\n' "$real" >"$stand_in"
chmod +x "$stand_in"

# help2man runs the program by a name without a folder in the page: call it from its folder. The
# texts are UTF-8 (kolva-tool pack's help names a file with an umlaut), which help2man, working in
# locale C unless told otherwise, would write as "?".
env -C "$work/bin" help2man --locale=C.UTF-8 --no-info --section=1 --name="$name" \
  --include="$work/include" --output="$work/page" "./$(basename "$program")"
# The examples as --help shows them: lines not filled, so that a command is never broken.
awk '/^\.SH / { if (examples) print ".fi"; examples = ($0 == ".SH EXAMPLES") }
     { print } examples && /^\.SH / { print ".nf" }' "$work/page" >"$out"
gzip -9 -n -c "$out" >"$out.gz"
