#!/usr/bin/env bash
# make install's tree, through the CMake install rules of the build in $1,
# into a fresh DESTDIR: the program, the manual page (which man renders
# without a warning), the examples without a protocol, the licence.
set -euo pipefail
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

DESTDIR="$dest" cmake --install "$build" --prefix /usr/local >/dev/null
root=$dest/usr/local

[ -x "$root/bin/testoria" ] || fail "no executable bin/testoria"
"$root/bin/testoria" --version | grep -q '^testoria ' || fail "the installed program does not run"
page=$root/share/man/man1/testoria.1
[ -f "$page" ] || fail "no manual page share/man/man1/testoria.1"
for f in CONFIG.QZ CATALOG.QZ 11.QZ 12.QZ 21.QZ 22.QZ; do
  [ -f "$root/share/testoria/examples/$f" ] || fail "no example $f"
done
[ ! -e "$root/share/testoria/examples/PROTOCOL.QZ" ] || fail "a protocol among the examples"
[ -f "$root/share/doc/testoria/LICENSE" ] || fail "no LICENSE"
[ -z "$(find "$dest" -path "$root" -prune -o -type f -print)" ] || fail "files outside the prefix"

command -v man >/dev/null || fail "man is not installed (man-db)"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l failed"
[ -z "$warnings" ] || fail "man -l warns: $warnings"
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
for heading in NAME SYNOPSIS OPTIONS KEYS FILES "LAB SET-UPS" "EXIT STATUS"; do
  grep -q "^$heading" <<<"$text" || fail "the manual page has no $heading"
done
echo "install test: $(cd "$dest" && find . -type f | wc -l) files installed"
