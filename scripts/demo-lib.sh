# Sourced by demo.sh and demo-update.sh: runs kolva-setup from drive D of the demo's drive map.
#   run_setup BUILD DEMO SCRIPT WINDOW_NOTE WHAT
# In real windows when a display is there (WINDOW_NOTE is said first; the run waits for the user),
# otherwise with the scripted user of SCRIPT on the offscreen platform, on the work area the
# pictures of docs/ show (1024 x 768, DEMO_SCREEN=WxH for another), taking a PNG of every window;
# then prints WHAT the run showed from its transcript, each window with its texts as the user last
# saw them, in the order the windows opened, and the pictures, numbered in that order. Sets
# `status` to the run's exit status.
run_setup() {
  local build=$1 shown=$2 script=$3 note=$4 what=$5
  local root demo drives setup
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  demo=$(cd "$shown" && pwd)
  drives=$demo/drives
  setup=$(cd "$build/src/app" && pwd)/kolva-setup
  local args=(--drives "$(cd "$drives" && pwd)" --mutex-dir "$(cd "$demo/mutex" && pwd)")
  status=0
  # DEMO_SHOW=1: the scripted run in real windows on the display (the pictures of docs/).
  local show=()
  [ -n "${DEMO_SHOW:-}" ] && show=(--show)
  if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ] && [ -z "${DEMO_SHOW:-}" ]; then
    echo "$note"
    (cd "$drives/d" && "$setup" "${args[@]}" --transcript "$demo/transcript.jsonl") || status=$?
  else
    echo "Running kolva-setup with the script $script"
    (cd "$drives/d" && "$setup" "${args[@]}" --script "$script" \
        --transcript "$demo/transcript.jsonl" --shots "$demo/shots" --fast --sound none \
        --screen "${DEMO_SCREEN:-1024x768}" "${show[@]}" \
        2> "$demo/stderr.txt") || status=$?
  fi

  echo
  echo "What $what showed, in the order the windows opened (transcript: $shown/transcript.jsonl):"
  local renumber=()
  compgen -G "$demo/shots/*.png" > /dev/null && renumber=(--renumber "$demo/shots")
  python3 -B "$root/scripts/print-transcript.py" "$demo/transcript.jsonl" "${renumber[@]}" || status=1
  if [ ${#renumber[@]} != 0 ]; then
    echo "Pictures of the windows, numbered as above: $shown/shots/"
    ls "$demo/shots" | sed 's/^/  /'
  fi
}
