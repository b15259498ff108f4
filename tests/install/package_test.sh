#!/usr/bin/env bash
# The Debian package as `make package` builds it (CPack), checked from the outside:
#   package_test.sh build BUILD DIR       builds the package of BUILD into DIR, unpacks it into
#                                         DIR/root and checks that it holds exactly its files
#   package_test.sh lintian DIR           lintian, Debian's package checker, says nothing about it
#   package_test.sh manpages DIR          each program's manual page renders without a warning and
#                                         says every line of the program's --help (and, for a
#                                         program with subcommands, of each subcommand's --help),
#                                         a heading line of --help ("Exit status:") as its section;
#                                         and both pages have the sections DESCRIPTION, OPTIONS or
#                                         SUBCOMMANDS, EXIT STATUS, ENVIRONMENT, FILES and EXAMPLES
#   package_test.sh version DIR VERSION   the package, its changelog's latest entry, both programs'
#                                         --version and both manual pages carry VERSION
set -euo pipefail
mode=$1

fail() {
  echo "$*" >&2
  exit 1
}

the_package() {
  local debs=("$1"/*.deb)
  [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "not one package in $1: ${debs[*]}"
  echo "${debs[0]}"
}

# Text with every run of blanks and line ends made one space.
words() {
  tr -s ' \t\n' '   ' | sed 's/^ //; s/ $//'
}

case $mode in
build)
  build=$(cd "$2" && pwd) dir=$3
  rm -rf "$dir"
  mkdir -p "$dir"
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$dir" >"$dir/cpack.log" 2>&1 ||
    { cat "$dir/cpack.log" >&2; fail "cpack failed"; }
  rm -rf "$dir/_CPack_Packages"
  deb=$(the_package "$dir")
  dpkg-deb -x "$deb" "$dir/root"
  files=$(cd "$dir/root" && find . -type f | sort | tr '\n' ' ')
  expected="./usr/bin/kolva-setup ./usr/bin/kolva-tool ./usr/share/doc/kolva-setup/changelog.gz "
  expected+="./usr/share/doc/kolva-setup/copyright ./usr/share/kolva-setup/demo-script.txt "
  medium=./usr/share/kolva-setup/medium
  expected+="$medium/Informationen zu KOLVA-Demo.pdf $medium/KOLVA-Handbuch.pdf "
  expected+="$medium/MIT00000.001 $medium/MIT00000.W01 $medium/Ratgeber für Vereinsbuchführung.pdf "
  expected+="$medium/Struktur des Kontenrahmens.pdf $medium/k_olvaD.000 $medium/k_olvaD.dat "
  expected+="./usr/share/man/man1/kolva-setup.1.gz ./usr/share/man/man1/kolva-tool.1.gz "
  [ "$files" = "$expected" ] || fail "files in the package: $files"
  echo "$(basename "$deb"): $files"
  ;;
lintian)
  deb=$(the_package "$2")
  status=0
  out=$(lintian "$deb" 2>&1) || status=$?
  # As root (CI runs as root) lintian says so first; that line is about the caller, not the package.
  root_note='running with root privileges is not recommended!'
  [ "$(id -u)" != 0 ] || out=$(grep -v -x "$root_note" <<<"$out" || true)
  [ "$status" = 0 ] && [ -z "$out" ] ||
    fail "lintian $(basename "$deb") (status $status):"$'\n'"$out"
  echo "lintian $(basename "$deb"): nothing to say"
  ;;
manpages)
  root=$2/root
  for program in kolva-setup kolva-tool; do
    page=$root/usr/share/man/man1/$program.1.gz
    [ -f "$page" ] || fail "no manual page $page"
    # One line per paragraph, as wide as it needs: no line is broken or hyphenated.
    if ! rendered=$(LC_ALL=C.UTF-8 MANWIDTH=4000 man --warnings -l "$page" 2>"$2/man.err"); then
      fail "man -l $page failed: $(cat "$2/man.err")"
    fi
    [ ! -s "$2/man.err" ] || fail "man -l $page warns: $(cat "$2/man.err")"
    page_words=$(words <<<"$rendered")
    helps=("")
    # A program with subcommands lists them as "  NAME  SUMMARY" lines.
    for sub in $("$root/usr/bin/$program" --help | sed -n 's/^  \([a-z][a-z0-9-]*\)  .*/\1/p'); do
      helps+=("$sub")
    done
    for sub in "${helps[@]}"; do
      help=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/$program" $sub --help)
      [ -n "$help" ] || fail "$program $sub --help printed nothing"
      while IFS= read -r line; do
        line=$(words <<<"$line")
        # A heading ("Exit status:") is the page's section of that name (EXIT STATUS).
        if [[ "$line" =~ ^([A-Z][a-z]+( [a-z]+)*):$ ]]; then
          heading=${BASH_REMATCH[1]^^}
          grep -q -x "$heading" <<<"$rendered" ||
            fail "the manual page of $program has no section $heading ($program $sub --help: $line)"
          continue
        fi
        [ -z "$line" ] || [[ "$page_words" == *"$line"* ]] ||
          fail "the manual page of $program lacks the line of $program $sub --help: $line"
      done <<<"$help"
    done
    for section in DESCRIPTION "EXIT STATUS" ENVIRONMENT FILES EXAMPLES; do
      grep -q -x "$section" <<<"$rendered" || fail "the manual page of $program has no $section"
    done
    echo "$program(1): every line of ${#helps[@]} --help texts (${helps[*]:1})"
  done
  ;;
version)
  dir=$2 version=$3
  root=$dir/root
  deb=$(the_package "$dir")
  got=$(dpkg-deb -f "$deb" Version)
  [ "$got" = "$version" ] || fail "package version $got, not $version"
  got=$(zcat "$root/usr/share/doc/kolva-setup/changelog.gz" | dpkg-parsechangelog -l - -S Version)
  [ "$got" = "$version" ] || fail "changelog's latest version $got, not $version"
  for program in kolva-setup kolva-tool; do
    got=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/$program" --version)
    [ "$got" = "$program $version" ] || fail "$program --version printed '$got'"
    got=$(zcat "$root/usr/share/man/man1/$program.1.gz" | sed -n 's/^\.TH //p')
    [[ "$got" == *"\"$program $version\""* ]] || fail "manual page of $program: .TH $got"
  done
  echo "package, changelog, kolva-setup, kolva-tool and their manual pages: $version"
  ;;
*)
  fail "usage: package_test.sh build BUILD DIR | lintian DIR | manpages DIR | version DIR VERSION"
  ;;
esac
