#!/usr/bin/env bash
# Installs the build in BUILD into a fresh prefix with `cmake --install`, checks that exactly the
# two programs land in PREFIX/bin, their manual pages in PREFIX/share/man/man1, the copyright
# file and changelog in PREFIX/share/doc/kolva-setup and the demo medium and its script in
# PREFIX/share/kolva-setup, runs both programs' --help from there (exit 0, the usage line on
# standard output), the installed kolva-setup with a scripted user who cancels its window (exit 0,
# the window and the exit in the transcript), and the example of kolva-setup's --help (a first
# installation from the installed medium) with the prefix for /usr and a folder of the test's for
# its sandbox: exit 0, the closing message in the transcript, the product's files on drive C.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

installed=$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')
expected="./bin/kolva-setup ./bin/kolva-tool ./share/doc/kolva-setup/changelog.gz "
expected+="./share/doc/kolva-setup/copyright ./share/kolva-setup/demo-script.txt "
expected+="./share/kolva-setup/medium/Informationen zu KOLVA-Demo.pdf "
expected+="./share/kolva-setup/medium/KOLVA-Handbuch.pdf ./share/kolva-setup/medium/MIT00000.001 "
expected+="./share/kolva-setup/medium/MIT00000.W01 "
expected+="./share/kolva-setup/medium/Ratgeber für Vereinsbuchführung.pdf "
expected+="./share/kolva-setup/medium/Struktur des Kontenrahmens.pdf "
expected+="./share/kolva-setup/medium/k_olvaD.000 ./share/kolva-setup/medium/k_olvaD.dat "
expected+="./share/man/man1/kolva-setup.1.gz ./share/man/man1/kolva-tool.1.gz "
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

# The example, word for word but for the folders.
example=$(cd / && "$prefix/bin/kolva-setup" --help | sed -n '/^Examples:/,/^$/p' | sed -n 's/^  \$ //p')
[ -n "$example" ] || { echo "kolva-setup --help has no example" >&2; exit 1; }
example=$(sed -e "s|/usr/share/kolva-setup|$prefix/share/kolva-setup|g" -e "s|/tmp/kolva-demo|$prefix/demo|g" \
  -e "s|&& kolva-setup |\&\& $prefix/bin/kolva-setup |" <<<"$example")
# Its own mutex folder: another setup running on this machine (a second test run) holds the
# default one.
mkdir -p "$prefix/demo-mutex"
if ! out=$(cd / && env -u DISPLAY KOLVA_MUTEX_DIR="$prefix/demo-mutex" bash -e -c "$example" 2>&1); then
  echo "the example failed:"$'\n'"$example"$'\n'"$out" >&2
  exit 1
fi
grep -q '"text":"Die Installation von KOLVA ist abgeschlossen."' "$prefix/demo/transcript.jsonl" ||
  grep -q 'Die Installation von KOLVA ist abgeschlossen.' "$prefix/demo/transcript.jsonl" ||
  { echo "the example's run showed no closing message" >&2; exit 1; }
grep -q '"event":"exit","status":0' "$prefix/demo/transcript.jsonl"
for file in KOLVA.EXE MIT/STAMM.DAT MIT/MITDAT.DAT TDB/text.txt; do
  [ -f "$prefix/demo/c/WKOLVAD/$file" ] || { echo "the example installed no $file" >&2; exit 1; }
done
echo "the example of kolva-setup --help from the prefix: installed from its demo medium, exit 0"
