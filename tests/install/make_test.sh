#!/usr/bin/env bash
# The Makefile as a newcomer meets it, without building anything:
#   make_test.sh jobs SOURCE       the job count the build and the tests get, from JOBS, make's own
#                                  -j N (on the command line or in MAKEFLAGS) and
#                                  CMAKE_BUILD_PARALLEL_LEVEL (make -n: the commands, not run)
#   make_test.sh packages SOURCE   `make deps` for a plain user with a missing package: without
#                                  sudo it says what to do and fails; with sudo (a stand-in that
#                                  clears the environment, as sudo does) apt-get gets
#                                  DEBIAN_FRONTEND=noninteractive
set -euo pipefail
mode=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "$*" >&2
  exit 1
}

case $mode in
jobs)
  cpus=$(nproc)
  # ENVIRONMENT|MAKE ARGUMENTS|TARGET|the job count
  cases="-|build|build|$cpus
-|-j3 build|build|3
-|-j 3 build|build|3
MAKEFLAGS=-j6|build|build|6
CMAKE_BUILD_PARALLEL_LEVEL=5|build|build|5
CMAKE_BUILD_PARALLEL_LEVEL=5|-j2 build|build|2
-|JOBS=4 -j7 build|build|4
-|-j build|build|$cpus
-|-j3 check|check|3
-|-j3 test|test|3"
  while IFS='|' read -r environment arguments target jobs; do
    [ "$environment" = - ] && environment=""
    # shellcheck disable=SC2086
    out=$(cd "$source" && env -u MAKEFLAGS -u MFLAGS -u JOBS -u CMAKE_BUILD_PARALLEL_LEVEL -u PRESET \
      $environment make -n $arguments 2>&1) || fail "make -n $arguments failed: $out"
    if [ "$target" = build ]; then
      line=$(grep 'cmake --build' <<<"$out" | tail -n 1)
      [[ "$line" == *"cmake --build build/default -j $jobs" ]] ||
        fail "$environment make $arguments: $line (not -j $jobs)"
    else
      line=$(grep 'run-tests.sh' <<<"$out" | tail -n 1)
      [[ "$line" == *" -j $jobs"* ]] || fail "$environment make $arguments: $line (not -j $jobs)"
    fi
  done <<<"$cases"
  echo "make: the job count of JOBS, -j N, MAKEFLAGS and CMAKE_BUILD_PARALLEL_LEVEL, in that order"
  ;;
packages)
  # A plain user (id -u says 1000) on a machine whose only commands are these.
  mkdir "$work/bin"
  for tool in sh bash env grep dpkg-query nproc cat; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
  done
  printf '#!/bin/sh\n[ "$1" = -u ] && { echo 1000; exit 0; }; [ "$1" = -un ] && { echo newcomer; exit 0; }; exit 1\n' >"$work/bin/id"
  printf '#!/bin/sh\necho "apt-get $* DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-unset}" >>"%s/apt.log"\n' "$work" >"$work/bin/apt-get"
  chmod +x "$work/bin/id" "$work/bin/apt-get"
  make=$(command -v make)
  deps() {
    (cd "$source" && env -i PATH="$work/bin" DEBIAN_FRONTEND=noninteractive "$make" -s deps \
      DEBIAN_PACKAGES="make kolva-no-such-package" 2>&1)
  }
  if out=$(deps); then fail "make deps without sudo succeeded: $out"; fi
  grep -q 'installing them needs root, and sudo is not installed' <<<"$out" ||
    fail "make deps without sudo said: $out"
  grep -q "apt-get install -y --no-install-recommends kolva-no-such-package'" <<<"$out" ||
    fail "make deps without sudo named no command: $out"
  [ ! -f "$work/apt.log" ] || fail "apt-get ran without sudo: $(cat "$work/apt.log")"
  # sudo resets the environment: only what stands after it reaches the command.
  printf '#!/bin/sh\nexec env -i PATH="$PATH" "$@"\n' >"$work/bin/sudo"
  chmod +x "$work/bin/sudo"
  out=$(deps) || fail "make deps with sudo failed: $out"
  grep -q '^apt-get install .* kolva-no-such-package DEBIAN_FRONTEND=noninteractive$' "$work/apt.log" ||
    fail "apt-get under sudo got: $(cat "$work/apt.log")"
  echo "make deps: says what to do without sudo; with sudo apt-get asks no questions"
  ;;
*)
  fail "usage: make_test.sh jobs SOURCE | packages SOURCE"
  ;;
esac
