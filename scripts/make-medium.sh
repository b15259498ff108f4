#!/usr/bin/env bash
# make-medium.sh BUILD OUTDIR: builds the demo installation medium from media/ into OUTDIR with
# BUILD's kolva-tool: the archive k_olvaD.000/k_olvaD.dat (the compiled catalogue first, then the
# compiled bank list and the program stand-ins, as media/manifest.txt lists them) and the four PDF
# documents. Other files in OUTDIR are left alone.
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
"$tool" inspect archive "$out" > /dev/null
echo "medium: $out"
