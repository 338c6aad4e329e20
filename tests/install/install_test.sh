#!/usr/bin/env bash
# make install's tree, through the CMake install rules of the build in $1,
# into a fresh DESTDIR: the program, the manual page (which man renders
# without a warning), the examples without a protocol, the licence; the
# packaged, moved and build trees in Russian; make uninstall.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
dest=$(mktemp -d)
trap 'rm -rf "$dest" "$dest".*' EXIT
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
for heading in NAME SYNOPSIS OPTIONS KEYS "CONTENT FILES" ENVIRONMENT FILES "LAB SET-UPS" "EXIT STATUS" \
  EXAMPLES; do
  grep -q "^$heading" <<<"$text" || fail "the manual page has no $heading"
done
# The page is the reference: every option --help names is in it, and every
# line of the README's lab set-ups.
options=$("$root/bin/testoria" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "--help names no option"
for option in $options; do
  grep -q -- "$option\b" <<<"$text" || fail "the manual page does not describe $option of --help"
done
squeezed=$(tr -s ' ' <<<"$text")
setup_lines=$(awk '/^### Kiosk account/ { lab = 1 } /^### Many PCs/ { lab = 0 }
  lab && /^```/ { code = !code; next } lab && code && NF' "$here/../../README.md")
[ -n "$setup_lines" ] || fail "no set-up lines found in the README"
while IFS= read -r line; do
  line=$(sed 's/^ *//' <<<"$line" | tr -s ' ')
  grep -qF -- "$line" <<<"$squeezed" || fail "the manual page lacks the README's set-up line: $line"
done <<<"$setup_lines"
echo "install test: $(cd "$dest" && find . -type f | wc -l) files installed"

# The README's packaging line, the same tree moved elsewhere, and the build
# tree itself: each finds its own catalogs and speaks Russian under a
# Russian locale, the C library's own words in Russian too.
locales=$dest.locales
mkdir -p "$locales"
if locale -a 2>/dev/null | grep -qix 'ru_RU.utf8' || localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8" >/dev/null 2>&1; then
  content=$dest.content
  mkdir -p "$content"
  printf '1\r\n0 questions\r\n1\r\n30\r\n123\r\n0\r\n' >"$content/CONFIG.QZ"
  printf '1 Block\r\n#\r\n1 Topic\r\n#\r\n' >"$content/CATALOG.QZ"
  chmod 0600 "$content"/*.QZ
  russian() { env -u LC_ALL -u LANGUAGE LOCPATH="$locales" LANG=ru_RU.UTF-8 "$@"; }
  packaged=$dest.packaged
  DESTDIR="$packaged" cmake --install "$build" --prefix /usr >/dev/null
  moved=$dest.moved/opt/testoria-1
  mkdir -p "$(dirname "$moved")"
  cp -a "$packaged/usr" "$moved"
  for program in "$packaged/usr/bin/testoria" "$moved/bin/testoria" "$build/src/testoria"; do
    said=$(russian "$program" --check "$content" 2>&1) && fail "$program --check found no error"
    grep -q 'CONFIG.QZ:2: ошибка: число вопросов в тесте должно быть от 1 до 999, а не 0' <<<"$said" ||
      fail "$program --check is not in Russian: $said"
    said=$(russian "$program" --stats "$content" 2>&1) && fail "$program --stats read a journal that is not there"
    grep -q 'не удаётся прочитать журнал: Нет такого файла или каталога' <<<"$said" ||
      fail "$program --stats is not in Russian, the C library's words included: $said"
  done
  echo "install test: Russian from the packaged, the moved and the build tree"
else
  echo "install test: ru_RU.UTF-8 is missing and cannot be made here: the Russian trees not tried"
fi

# make uninstall: what the manifest lists goes, and testoria's own folders.
manifest=$dest.manifest
DESTDIR="$dest" cmake --install "$build" --prefix /usr/local >/dev/null
cp "$build/install_manifest.txt" "$manifest"
bash "$here/../../scripts/uninstall" "$manifest" "$dest" >/dev/null
left=$(find "$dest" \( -type f -o -name testoria \) -print)
[ -z "$left" ] || fail "make uninstall left: $left"
echo "install test: make uninstall removed every file"

