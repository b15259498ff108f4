#!/usr/bin/env bash
# Whole runs of kolva-setup as a user meets them, against programs a user would compare them with,
# each a whole process timed by bench/support/timed (wall, CPU and peak memory), side by side in
# one run (interleaved repetitions, medians):
#   1. an update installation from a 290 MB archive (the catalogue and 29 files of 10,000,000
#      bytes) over an existing installation of the same files, against `tar -xf` of the same files
#      over an existing copy (wall time, start-up included);
#   2. peak resident memory of a whole first installation with the restore of the seed set (demo
#      medium and 290 MB medium) against the minimal Qt program showing a dialog with one edit
#      field (bench/ui);
#   3. a whole first installation from the demo medium whose seed set holds 60,000 members
#      (kolva-tool mkdata and backup create), against its floor: restore_floor (bench/backup),
#      which copies the set's files and writes the files it holds with one write() per record
#      (wall and CPU time, start-up, windows and exit of kolva-setup included).
# kolva-setup runs with --fast (the per-file 10 ms pauses and the closing screen's 2 s are waits
# by design, taken on the virtual clock) and --sound none, on the offscreen platform.
#   bench/whole_run.sh [BUILD] [REPETITIONS]      (default build/default, 7)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build/default}" && pwd)
reps=${2:-7}
setup=${SETUP:-$build/src/app/kolva-setup}  # SETUP: another kolva-setup binary to measure
tool="$build/tools/kolva-tool"
minimal="$build/bench/ui/ui_bench_minimal_edit"
floor="$build/bench/backup/restore_floor"
timer="$build/bench/support/timed"
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d "${TMPDIR:-/tmp}/kolva-whole-run-XXXXXX")
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

# The medium: the demo catalogue first, then 29 files of random bytes; and a tar of the same tree.
stage=$work/stage
mkdir -p "$stage/WKOLVAD/TDB" "$work/big" "$work/demo"
"$tool" textdat compile "$src/media/catalogue.txt" "$stage/WKOLVAD/TDB/text.txt"
echo '\WKOLVAD\TDB\text.txt WKOLVAD/TDB/text.txt' >"$stage/manifest.txt"
for i in $(seq -w 1 29); do
  head -c 10000000 /dev/urandom >"$stage/WKOLVAD/PROG$i.BIN"
  echo "\\WKOLVAD\\PROG$i.BIN WKOLVAD/PROG$i.BIN" >>"$stage/manifest.txt"
done
"$tool" pack "$stage/manifest.txt" "$work/big" >/dev/null
(cd "$stage" && tar -cf "$work/big.tar" WKOLVAD)
"$src/scripts/make-medium.sh" "$build" "$work/demo" >/dev/null
# The big medium carries the demo's seed set too: a first installation restores it.
cp "$work/demo"/MIT00000.* "$work/big/"
# The demo medium with a seed set of 60,000 members, and the files it holds (for the floor).
cp -r "$work/demo" "$work/m60k" && rm "$work/m60k"/MIT00000.*
"$tool" mkdata "$work/m60k-data" --version 4.71 --members 60000 >/dev/null
"$tool" backup create "$work/m60k-data/WKOLVAD/MIT" "$work/m60k" 0 >/dev/null
"$tool" backup extract "$work/m60k" 0 "$work/m60k-files" >/dev/null

# One drive map per program; drive D is the medium. The update target holds an installation
# whose data are current, so the run ends with the closing message.
map() {  # map NAME MEDIUM
  mkdir -p "$work/$1/drives/c" "$work/$1/mutex"
  ln -s "$2" "$work/$1/drives/d"
}
map update "$work/big"
map first-demo "$work/demo"
map first-big "$work/big"
map first-60k "$work/m60k"
mkdir -p "$work/tar" "$work/floor"
printf 'Tsetupfrm click k_ok\nTinfofrm key Enter\n' >"$work/update.txt"
printf 'Tsetupfrm click k_ok\nTinfofrm key Enter\nTinfofrm key Enter\n' >"$work/first.txt"

# timed COMMAND...: runs it and writes "wall kB user sys" to $work/time.txt (bench/support/timed).
timed() { "$timer" "$work/time.txt" "$@"; }

setup_run() {  # setup_run NAME SCRIPT: one run started from the medium; prints "wall kB user sys"
  (cd "$work/$1/drives/d" && timed "$setup" \
    --drives "$work/$1/drives" --mutex-dir "$work/$1/mutex" --script "$2" \
    --transcript "$work/$1/transcript.json" --fast --sound none >"$work/$1/output.txt" 2>&1) ||
    { echo "kolva-setup run $1 failed:" >&2; cat "$work/$1/output.txt" "$work/$1/transcript.json" >&2; exit 1; }
  grep -q '"event":"exit","status":0' "$work/$1/transcript.json" ||
    { echo "kolva-setup run $1 failed" >&2; exit 1; }
  cat "$work/time.txt"
}
tar_run() {
  (cd "$work/tar" && timed tar -xf "$work/big.tar")
  cat "$work/time.txt"
}
minimal_run() {
  timed "$minimal" >/dev/null
  cat "$work/time.txt"
}
first_run() {  # first_run NAME: a first installation onto an empty drive C
  rm -rf "$work/$1/drives/c" && mkdir "$work/$1/drives/c"
  setup_run "$1" "$work/first.txt"
}
floor_run() {  # the copy of the 60,000 members' set and one write per record, into an empty folder
  rm -rf "$work/floor" && mkdir "$work/floor"
  timed "$floor" "$work/m60k" 0 "$work/m60k-files" "$work/floor"
  cat "$work/time.txt"
}

# The existing installation (current data: a master record of version 4.71) and the existing copy.
mkdir -p "$work/update/drives/c/WKOLVAD/MIT"
python3 -c "import sys; r = bytearray(3024); r[1123:1128] = b'\x044.71'; sys.stdout.buffer.write(r)" \
  >"$work/update/drives/c/WKOLVAD/MIT/stamm.dat"
setup_run update "$work/update.txt" >/dev/null
tar_run >/dev/null
# Once before the measured runs: the first installation restores the 60,000 members as the
# maker's tool extracts them, and the floor writes the same files.
first_run first-60k >/dev/null
floor_run >/dev/null
for f in "$work/m60k-files"/*; do
  cmp -s "$f" "$work/first-60k/drives/c/WKOLVAD/MIT/$(basename "$f")" ||
    { echo "first installation of 60,000 members: $(basename "$f") differs" >&2; exit 1; }
  cmp -s "$f" "$work/floor/$(basename "$f")" || { echo "floor: $(basename "$f") differs" >&2; exit 1; }
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
: >"$work/update.t" && : >"$work/tar.t" && : >"$work/min.m" && : >"$work/demo.m" && : >"$work/big.m"
: >"$work/m60k.t" && : >"$work/floor.t"
for r in $(seq "$reps"); do
  setup_run update "$work/update.txt" >>"$work/update.t"
  tar_run >>"$work/tar.t"
  minimal_run >>"$work/min.m"
  first_run first-demo >>"$work/demo.m"
  first_run first-big >>"$work/big.m"
  first_run first-60k >>"$work/m60k.t"
  floor_run >>"$work/floor.t"
done

col() { awk -v c="$1" '{ print $c }' "$2" | median; }
u=$(col 1 "$work/update.t"); t=$(col 1 "$work/tar.t")
cpu() { awk '{ print $3 + $4 }' "$1" | median; }
uc=$(cpu "$work/update.t"); tc=$(cpu "$work/tar.t")
m=$(col 2 "$work/min.m"); d=$(col 2 "$work/demo.m"); b=$(col 2 "$work/big.m")
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), $reps repetitions"
printf 'update installation, 290 MB over the same files: wall %s s, cpu %s s\n' "$u" "$uc"
printf 'tar -xf of the same files over a copy:            wall %s s, cpu %s s\n' "$t" "$tc"
printf 'ratio: wall %.2f, cpu %.2f\n' "$(echo "$u / $t" | bc -l)" "$(echo "$uc / $tc" | bc -l)"
printf 'peak resident memory: minimal Qt dialog with an edit field %.1f MB\n' "$(echo "$m / 1024" | bc -l)"
printf '  first installation, demo medium  %.1f MB (%+.1f MB)\n' "$(echo "$d / 1024" | bc -l)" \
  "$(echo "($d - $m) / 1024" | bc -l)"
printf '  first installation, 290 MB medium %.1f MB (%+.1f MB)\n' "$(echo "$b / 1024" | bc -l)" \
  "$(echo "($b - $m) / 1024" | bc -l)"
f6=$(col 1 "$work/m60k.t"); fl=$(col 1 "$work/floor.t")
f6c=$(cpu "$work/m60k.t"); flc=$(cpu "$work/floor.t")
printf 'first installation restoring 60,000 members:     wall %s s, cpu %s s\n' "$f6" "$f6c"
printf 'floor: copy of the set, one write per record:     wall %s s, cpu %s s\n' "$fl" "$flc"
printf 'ratio: wall %.2f, cpu %.2f\n' "$(echo "$f6 / $fl" | bc -l)" "$(echo "$f6c / $flc" | bc -l)"
echo "all runs (wall seconds, peak kB, user and system seconds):"
for f in update tar min demo big m60k floor; do
  printf '  %-7s' "$f"; tr '\n' '|' <"$(ls "$work"/$f.[tm])"; echo
done
