#!/usr/bin/env bash
# fresh-machine.sh [DIR]: a newcomer's first hour on a bare Debian 12, from the outside. Makes a
# minimal Debian (debootstrap --variant=minbase bookworm, from Debian's mirror) in DIR (default: a
# new folder under /var/tmp), clones the committed HEAD of this work tree into it, and there:
#   1. as a plain user on a machine without sudo: git and make only; `make demo` must say what to do
#   2. runs the README's prerequisite line (as root)
#   3. as a plain user with sudo: make demo, make test (make installs the packages through sudo,
#      which must ask no question: no "debconf: unable to initialize frontend"); the work tree is
#      as cloned but for build/, and configuring printed no "Could NOT find"
#   4. as root, in a clone of its own: make demo, make test
#   5. make package, the README's install command, and the installed kolva-setup's example (the
#      lines under "Example" in its --help, which its manual page carries too)
# Prints each step's time and outcome; each step's output is in LOGDIR/NN-STEP.log (LOGDIR:
# build/fresh-machine/ of this tree). Every mount it makes under DIR is undone at the end, whatever
# happens (then DIR is removed, unless KEEP=1). Needs root (debootstrap, chroot, mounts) and
# Debian's package mirror (MIRROR, default http://deb.debian.org/debian). Runs at low priority
# (nice), so that it does not slow other work on the machine down much.
set -uo pipefail
[ "$(id -u)" = 0 ] || { echo "fresh-machine.sh: needs root (debootstrap, chroot, mount)" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
mirror=${MIRROR:-http://deb.debian.org/debian}
dir=${1:-$(mktemp -d /var/tmp/kolva-fresh-machine.XXXXXX)}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
target=$dir/root
logs=$src/build/fresh-machine
rm -rf "$logs"
mkdir -p "$logs"
renice -n 10 $$ >/dev/null 2>&1 || true
user=newcomer
failed=0 step=0

# Every mount below DIR, deepest first.
mounts_below() {
  awk -v d="$dir/" 'index($2, d) == 1 { print $2 }' /proc/self/mounts | sort -r
}
cleanup() {
  local m left
  for m in $(mounts_below); do umount "$m" 2>/dev/null || umount -l "$m"; done
  left=$(mounts_below)
  if [ -n "$left" ]; then
    echo "fresh-machine: still mounted, so $dir is kept:"$'\n'"$left" >&2
  elif [ -z "${KEEP:-}" ]; then
    rm -rf --one-file-system "$dir"
  else
    echo "fresh-machine: kept $dir (KEEP=1)"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# step NAME COMMAND...: runs the command, its output into the step's log; prints time and outcome.
step() {
  local name=$1 start=$SECONDS status log
  shift
  step=$((step + 1))
  log=$logs/$(printf '%02d' "$step")-$(tr -c 'A-Za-z0-9.\n' '-' <<<"$name" | tr -s '-').log
  "$@" >"$log" 2>&1 </dev/null
  status=$?
  if [ "$status" = 0 ]; then
    printf '%2d. %-56s ok      %5d s\n' "$step" "$name" $((SECONDS - start))
  else
    printf '%2d. %-56s FAILED  %5d s  (status %d; %s)\n' "$step" "$name" $((SECONDS - start)) \
      "$status" "$log"
    tail -n 15 "$log" | sed 's/^/      /'
    failed=$((failed + 1))
  fi
  return "$status"
}

# In the new machine, with a clean environment: as root, or as the plain user.
as_root() {
  chroot "$target" /usr/bin/env -i HOME=/root USER=root LOGNAME=root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash -c "$1"
}
as_user() {
  chroot --userspec="$user:$user" "$target" /usr/bin/env -i HOME=/home/$user USER=$user \
    LOGNAME=$user TERM=dumb LANG=C.UTF-8 PATH=/usr/local/bin:/usr/bin:/bin \
    bash -c "cd /home/$user && $1"
}

mount_all() {
  mount -t proc proc "$target/proc" &&
    mount -t sysfs sysfs "$target/sys" &&
    mount --rbind /dev "$target/dev" && mount --make-rslave "$target/dev" &&
    cp /etc/resolv.conf "$target/etc/resolv.conf" &&
    echo "127.0.1.1 $(hostname)" >>"$target/etc/hosts"
}

# The clone's source: HEAD of this tree as a bundle (what is committed, nothing else).
bundle() {
  git -C "$src" bundle create "$target/tmp/kolva-setup.bundle" HEAD "$(git -C "$src" branch --show-current)"
}

# The README's prerequisite line, word for word (the line ending in "# as root").
prerequisite=$(sed -n 's/^    \(apt-get .*\)  *# as root$/\1/p' "$src/README.md")
[ -n "$prerequisite" ] || { echo "fresh-machine: no prerequisite line in README.md" >&2; exit 2; }

# Without sudo, make must say what to do instead of failing with "sudo: not found".
no_sudo() {
  as_root "apt-get update -q && apt-get install -y -q --no-install-recommends git make ca-certificates" &&
    as_user "git clone -q /tmp/kolva-setup.bundle kolva-setup && cd kolva-setup && ! make demo > ../no-sudo.txt 2>&1; cat ../no-sudo.txt; grep -q 'sudo is not installed' ../no-sudo.txt"
}
allow_sudo() {
  as_root "echo '$user ALL=(ALL:ALL) NOPASSWD: ALL' > /etc/sudoers.d/$user && chmod 440 /etc/sudoers.d/$user && adduser -q $user sudo"
}
# make under sudo installs the packages without a question: debconf finds no terminal to ask on
# and says so when it is asked to.
user_make() {
  as_user "cd kolva-setup && make $1" | tee "$logs/user-make-$1.txt"
  local status=${PIPESTATUS[0]}
  [ "$status" = 0 ] || return "$status"
  ! grep -n 'debconf: unable to initialize frontend' "$logs/user-make-$1.txt"
}
example() {
  local lines
  lines=$(as_user "kolva-setup --help" | sed -n '/^Example/,/^$/p' | sed -n 's/^  \$ //p')
  [ -n "$lines" ] || { echo "kolva-setup --help has no example"; return 1; }
  echo "$lines"
  as_user "set -e; $lines"
}

echo "fresh-machine: Debian 12 (bookworm, minbase) in $target; logs in $logs"
echo "fresh-machine: the clone is HEAD of $src ($(git -C "$src" log -1 --format='%h %s'))"
[ -z "$(git -C "$src" status --porcelain --untracked-files=no)" ] ||
  echo "fresh-machine: the work tree has uncommitted changes, which the clone does not have"
total=$SECONDS
if ! command -v debootstrap >/dev/null; then
  step "install debootstrap on this machine" \
    env DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap || exit 1
fi
step "debootstrap --variant=minbase bookworm" \
  debootstrap --variant=minbase bookworm "$target" "$mirror" || exit 1
step "mount proc, sys, dev" mount_all || exit 1
step "bundle HEAD for the clone" bundle || exit 1
step "make a plain user ($user)" as_root "useradd -m -s /bin/bash $user && id $user" || exit 1
step "user, no sudo: make demo says what to do" no_sudo
step "README prerequisite line (root)" as_root "$prerequisite" || exit 1
step "user: may use sudo" allow_sudo || exit 1
step "user (sudo): make demo" user_make demo
step "user (sudo): make test" user_make test
step "user: work tree clean, configure said no \"Could NOT\"" \
  as_user "cd kolva-setup && git status --porcelain --ignored | grep -v '^!! build/\$' | tee /dev/stderr | wc -l | grep -qx 0 && ! grep -n 'Could NOT' build/default.log"
step "root: git clone" as_root "cd /root && git clone -q /tmp/kolva-setup.bundle kolva-setup"
step "root: make demo" as_root "cd /root/kolva-setup && make demo"
step "root: make test" as_root "cd /root/kolva-setup && make test"
step "user: make package" as_user "cd kolva-setup && make package"
install_line=$(sed -n 's/^    \(sudo apt-get install \.\/.*\.deb\)  .*/\1/p' "$src/README.md")
step "user: the README's install command" \
  as_user "cd kolva-setup && echo '${install_line:-no install line in README.md}' && ${install_line:-false}"
step "installed kolva-setup's example (user)" example
step "man kolva-setup" as_user "MANWIDTH=100 man kolva-setup | grep -A3 '^EXIT STATUS'"

echo "fresh-machine: $failed step(s) failed, $((SECONDS - total)) s in all"
grep -h -E '^(Built in|[0-9]+% tests passed|Total Test time|The following tests)' "$logs"/*.log |
  sed 's/^/  /'
[ "$failed" = 0 ]
