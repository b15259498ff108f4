#!/usr/bin/env bash
# Installs the build in BUILD into a fresh prefix with `cmake --install`, checks that exactly the
# two programs land in PREFIX/bin, their manual pages in PREFIX/share/man/man1 and the copyright
# file and changelog in PREFIX/share/doc/kolva-setup, runs both programs' --help from there (exit
# 0, the usage line on standard output) and the installed kolva-setup with a scripted user who
# cancels its window (exit 0, the window and the exit in the transcript).
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

installed=$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')
expected="./bin/kolva-setup ./bin/kolva-tool ./share/doc/kolva-setup/changelog.gz "
expected+="./share/doc/kolva-setup/copyright ./share/man/man1/kolva-setup.1.gz "
expected+="./share/man/man1/kolva-tool.1.gz "
if [ "$installed" != "$expected" ]; then
  echo "installed files: $installed" >&2
  exit 1
fi

check_help() {
  local program=$1 usage=$2 out
  if ! out=$(cd / && "$prefix/bin/$program" --help); then
    echo "$program --help failed" >&2
    exit 1
  fi
  if ! grep -q -- "$usage" <<<"$out"; then
    echo "$program --help printed no usage line:" >&2
    echo "$out" >&2
    exit 1
  fi
  echo "$program --help: $(head -n 1 <<<"$out")"
}

check_help kolva-tool "usage: kolva-tool"
check_help kolva-setup "usage: kolva-setup"

mkdir -p "$prefix/run/drives/c" "$prefix/run/mutex"
echo 'Tsetupfrm click k_esc' >"$prefix/run/script.txt"
(cd "$prefix/run/drives/c" &&
  QT_QPA_PLATFORM=offscreen "$prefix/bin/kolva-setup" --drives "$prefix/run/drives" \
    --mutex-dir "$prefix/run/mutex" --script "$prefix/run/script.txt" \
    --transcript "$prefix/run/transcript.json" --fast --sound none)
grep -q '"event":"window","class":"Tsetupfrm"' "$prefix/run/transcript.json"
grep -q '"event":"exit","status":0' "$prefix/run/transcript.json"
echo "kolva-setup from the prefix: setup window shown, cancelled, exit 0"
