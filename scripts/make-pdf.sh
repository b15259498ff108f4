#!/usr/bin/env bash
# make-pdf.sh TEXT PDF: writes a one-page A4 PDF from a UTF-8 text file: the first line as the
# title, the second as the subtitle, the rest as body lines (kept as they are, at most about 50
# lines of 85 characters). Standard Type 1 fonts with WinAnsiEncoding, so the text is converted to
# code page 1252. Needs only bash, iconv, sed and wc.
set -euo pipefail
export LC_ALL=C
[ $# -eq 2 ] || { echo "usage: make-pdf.sh TEXT PDF" >&2; exit 2; }
text=$1
pdf=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

iconv -f UTF-8 -t CP1252 "$text" > "$tmp/text" || { echo "make-pdf.sh: $text: not convertible to code page 1252" >&2; exit 1; }
# PDF string escapes: backslash and both parentheses.
sed -e 's/\\/\\\\/g' -e 's/(/\\(/g' -e 's/)/\\)/g' "$tmp/text" > "$tmp/escaped"

{
  n=0
  while IFS= read -r line || [ -n "$line" ]; do
    n=$((n + 1))
    case $n in
      1) printf 'BT /F2 20 Tf 56 770 Td (%s) Tj ET\n' "$line"; title=$line ;;
      2) printf 'BT /F2 12 Tf 56 748 Td (%s) Tj ET\n' "$line"
         printf 'BT /F1 11 Tf 15 TL 56 716 Td\n' ;;
      *) printf '(%s) Tj T*\n' "$line" ;;
    esac
  done < "$tmp/escaped"
  [ "$n" -ge 2 ] || printf 'BT /F1 11 Tf 15 TL 56 716 Td\n'
  printf 'ET\n'
} > "$tmp/content"
title=$(head -n 1 "$tmp/escaped")

out="$tmp/pdf"
offsets=()
emit() { printf '%s' "$1" >> "$out"; }
object() {  # object NUMBER BODY
  offsets[$1]=$(wc -c < "$out")
  emit "$1 0 obj
$2
endobj
"
}

printf '%%PDF-1.4\n%%\342\343\317\323\n' > "$out"
object 1 "<< /Type /Catalog /Pages 2 0 R >>"
object 2 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
object 3 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> /Contents 6 0 R >>"
object 4 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
object 5 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>"
offsets[6]=$(wc -c < "$out")
emit "6 0 obj
<< /Length $(wc -c < "$tmp/content") >>
stream
"
cat "$tmp/content" >> "$out"
emit "endstream
endobj
"
object 7 "<< /Title ($title) /Producer (kolva-setup make-pdf.sh) >>"

xref=$(wc -c < "$out")
{
  printf 'xref\n0 8\n0000000000 65535 f \n'
  for i in 1 2 3 4 5 6 7; do printf '%010d 00000 n \n' "${offsets[$i]}"; done
  printf 'trailer\n<< /Size 8 /Root 1 0 R /Info 7 0 R >>\nstartxref\n%d\n%%%%EOF\n' "$xref"
} >> "$out"
mv "$out" "$pdf"
