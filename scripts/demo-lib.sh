# Sourced by demo.sh and demo-update.sh: runs kolva-setup from drive D of the demo's drive map.
#   run_setup BUILD DEMO SCRIPT WINDOW_NOTE WHAT
# In real windows when a display is there (WINDOW_NOTE is said first), otherwise with the scripted
# user of SCRIPT, taking a PNG of every window; then prints WHAT the run showed from its
# transcript, and the pictures. Sets `status` to the run's exit status.
run_setup() {
  local build=$1 demo=$2 script=$3 note=$4 what=$5
  local root drives setup
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  drives=$demo/drives
  setup=$(cd "$build/src/app" && pwd)/kolva-setup
  local args=(--drives "$(cd "$drives" && pwd)" --mutex-dir "$(cd "$demo/mutex" && pwd)")
  status=0
  # DEMO_SHOW=1: the scripted run in real windows on the display (the pictures of docs/).
  local show=()
  [ -n "${DEMO_SHOW:-}" ] && show=(--show --screen "${DEMO_SCREEN:-1024x768}")
  if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ] && [ -z "${DEMO_SHOW:-}" ]; then
    echo "$note"
    (cd "$drives/d" && "$setup" "${args[@]}" --transcript "$root/$demo/transcript.jsonl") || status=$?
  else
    echo "Running kolva-setup with the script $script"
    (cd "$drives/d" && "$setup" "${args[@]}" --script "$script" \
        --transcript "$root/$demo/transcript.jsonl" --shots "$root/$demo/shots" --fast --sound none \
        "${show[@]}" \
        2> "$root/$demo/stderr.txt") || status=$?
  fi

  echo
  echo "What $what showed (transcript: $demo/transcript.jsonl):"
  "$root/scripts/print-transcript.sh" "$demo/transcript.jsonl"
  if compgen -G "$demo/shots/*.png" > /dev/null; then
    echo "Pictures of the windows: $demo/shots/"
    ls "$demo/shots"
  fi
}
