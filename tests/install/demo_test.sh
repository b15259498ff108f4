#!/usr/bin/env bash
# `make demo`'s run without a display, as a newcomer reads it: demo_test.sh SOURCE BUILD
# runs scripts/demo.sh into a folder of its own and checks its summary and pictures: every window
# in the order it opened, with its caption and texts as the user last saw them (the restore
# window's caption is set after it opens, the information boxes' texts are their messages), the
# pictures numbered in that order, and the closing screen on the work area of docs/ (808 x 580 on
# a screen of 1024 x 768).
set -euo pipefail
source=$1 build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "$*" >&2
  exit 1
}

out=$(cd "$source" && env -u DISPLAY DEMO_DIR="$work/demo" ./scripts/demo.sh "$build") ||
  fail "demo.sh failed:"$'\n'"$out"
summary=$(sed -n '/^What the installation showed/,/^  exit status/p' <<<"$out" | grep -E '^  [0-9]{2} |^  exit')
expected="  01 Tsetupfrm: Installationsprogramm für KOLVA Das Mitgliederverwaltungsprogramm für Vereine
  02 Tdatensicherfrm: Daten zurückspielen
  03 Tinfofrm: Information  (9415)
  04 Tinfofrm: Information  (32)
  05 Tendebildfrm: Installationsprogramm für KOLVA Das Mitgliederverwaltungsprogramm für Vereine
  exit status 0"
[ "$summary" = "$expected" ] || fail "the windows of the summary:"$'\n'"$summary"
for text in "Die Sicherung 0 von Laufwerk C wurde erfolgreich zurückgespielt." \
  "Die Installation von KOLVA ist abgeschlossen." "Die Daten werden zurückgespielt. Bitte warten ..."; do
  grep -q -x -F "       $text" <<<"$out" || fail "the summary lacks \"$text\":"$'\n'"$out"
done
# Each information box's text under its own caption.
grep -A1 -F '  03 Tinfofrm' <<<"$out" | grep -q 'Die Sicherung 0' || fail "03 is not the restore's box"

# The pictures, by number and size (a PNG's width and height are bytes 16 to 23).
size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'
}
pictures=""
for png in "$work/demo/shots"/*.png; do
  pictures+="$(basename "$png") $(size "$png")"$'\n'
done
expected="01-Tsetupfrm.png 556x380
02-Tdatensicherfrm.png 549x231
03-Tinfofrm.png 588x145
04-Tinfofrm.png 588x145
05-Tendebildfrm.png 808x580
"
[ "$pictures" = "$expected" ] || fail "the pictures:"$'\n'"$pictures"
echo "demo: five windows in the order they opened, their texts, pictures numbered so, closing screen 808x580"
