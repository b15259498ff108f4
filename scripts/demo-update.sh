#!/usr/bin/env bash
# make demo-update: an update installation over older product data. Lays out a sandbox drive map
# under build/demo-update/ (drive C holding data of version 4.3 made by kolva-tool mkdata, whose
# members carry codes of the medium's bank list media/banks.csv, the demo medium as drive D) and runs kolva-setup from it: in real windows when a display is there,
# otherwise with the update demo script. The conversion window brings the data to version 4.71;
# the script prints what the run showed and the master record before and after.
set -euo pipefail
# The master record's named fields; inspect's last line, the raw bytes of fields the demo does not
# look at, is left out.
master() {
  "$tool" inspect master "$1" | grep -v '^  bytes '
}
build=${1:-build/default}
root=$(cd "$(dirname "$0")/.." && pwd)
demo=${DEMO_DIR:-build/demo-update}
drives=$demo/drives
tool="$build/tools/kolva-tool"

rm -rf "$demo"
mkdir -p "$drives/c" "$drives/d" "$demo/mutex" "$demo/shots"
cat > "$drives/drives.ini" <<'INI'
[c]
free = 50000000
INI
"$root/scripts/make-medium.sh" "$build" "$drives/d"
"$tool" mkdata "$drives/c" --version 4.3 --members 500 --bank-list "$root/media/banks.csv" --seed 1
echo
echo "Master record before the update:"
master "$drives/c/WKOLVAD/MIT/stamm.dat"
echo

source "$root/scripts/demo-lib.sh"
run_setup "$build" "$demo" "$root/media/demo-update-script.txt" \
  "Starting kolva-setup in a window (drive C holds data of version 4.3, D the medium)." "the update"
echo
echo "Master record after the update:"
master "$drives/c/WKOLVAD/MIT/stamm.dat"
echo "The bank file rebuilt from the medium's bank list (kolva-tool inspect keyed):"
"$tool" inspect keyed "$drives/c/WKOLVAD/MIT/bankdat.ix1" --key 8 | tail -1
"$tool" inspect keyed "$drives/c/WKOLVAD/MIT/bankdat.dat" | tail -2
exit $status
