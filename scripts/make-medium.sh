#!/usr/bin/env bash
# make-medium.sh BUILD OUTDIR: builds the demo installation medium from media/ into OUTDIR with
# BUILD's kolva-tool: the archive k_olvaD.000/k_olvaD.dat (the compiled catalogue first, then the
# compiled bank list and the program stand-ins, as media/manifest.txt lists them), the four PDF
# documents and the seed backup set MIT00000.W01/MIT00000.001: the data of 300 synthetic members of
# the current data version 4.71, made by kolva-tool mkdata and written as set 0 by kolva-tool
# backup. Other files in OUTDIR are left alone.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: make-medium.sh BUILD OUTDIR" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
tool="$build/tools/kolva-tool"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cp "$src/media/manifest.txt" "$stage/"
cp -R "$src/media/programs" "$stage/"
"$tool" textdat compile "$src/media/catalogue.txt" "$stage/text.txt"
"$tool" bic compile "$src/media/banks.csv" "$stage/bic.txt"
"$tool" pack "$stage/manifest.txt" "$out"
for doc in "$src"/media/documents/*.txt; do
  "$src/scripts/make-pdf.sh" "$doc" "$out/$(basename "$doc" .txt).pdf"
done
# The seed set: the same arguments give the same data.
"$tool" mkdata "$stage/seed" --version 4.71 --members 300 --seed 1 > /dev/null
"$tool" backup create "$stage/seed/WKOLVAD/MIT" "$out" 0 > /dev/null
"$tool" backup verify "$out" 0 > /dev/null
"$tool" inspect archive "$out" > /dev/null
echo "medium: $out"
