#!/usr/bin/env bash
# install-deps as a newcomer meets it: the package lists of a fresh machine,
# --dry-run naming only what is missing, and the message for a user who has
# neither root nor sudo.
# Usage: install_deps_test.sh PATH/TO/install-deps
set -uo pipefail
script=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

has_line() { grep -qx -- "$2" <<<"$1"; }

# A user without root and without sudo on a machine that lacks everything:
# dpkg-query reports nothing installed, and PATH holds no sudo.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in bash sed grep head id clang apt-cache; do
  found=$(command -v "$tool") && ln -s "$found" "$work/bin/$tool"
done
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
cp "$script" "$work/install-deps"
chmod -R a+rX "$work"
chmod 755 "$work/bin/dpkg-query"

# The lists of a fresh machine.
fresh() { env -i PATH="$work/bin" "$work/bin/bash" "$work/install-deps" "$@"; }
test_list=$(fresh --dry-run) || fail "--dry-run exited non-zero"
run_list=$(fresh run --dry-run) || fail "run --dry-run exited non-zero"
for p in build-essential cmake pkg-config libncurses-dev libsdl2-dev libsdl2-2.0-0 libgtest-dev \
         libbenchmark-dev libvterm-dev clang; do
  has_line "$test_list" "$p" || fail "the test list lacks $p"
done
grep -qx 'libclang-rt-[0-9]*-dev' <<<"$test_list" || fail "the test list lacks clang's fuzzer runtime"
grep -qx 'python3-clang-[0-9]*' <<<"$test_list" || fail "the test list lacks clang's Python bindings"
for p in build-essential cmake pkg-config libncurses-dev libsdl2-dev libxml2-dev; do
  has_line "$run_list" "$p" || fail "the run list lacks $p"
done
for p in libgtest-dev libbenchmark-dev libvterm-dev clang; do
  has_line "$run_list" "$p" && fail "the run list holds the test-only $p"
done
fresh --bogus >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown argument is not refused with status 2"

# A machine that has all but cmake: --dry-run names cmake alone; one that
# has everything, nothing.
printf '#!/bin/sh\nfor a; do p=$a; done\n[ "$p" = cmake ] && exit 1\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
missing=$(fresh --dry-run) || fail "--dry-run exited non-zero with cmake missing"
[ "$missing" = cmake ] || fail "--dry-run with only cmake missing lists: $missing"
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
missing=$(fresh --dry-run) || fail "--dry-run exited non-zero with nothing missing"
[ -z "$missing" ] || fail "--dry-run with nothing missing lists: $missing"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  if command -v setpriv >/dev/null 2>&1; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  else
    echo "SKIP: running as root without setpriv to drop to an unprivileged user"
    exit 77
  fi
fi
out=$(cd "$work" && "${as_user[@]}" env -i PATH="$work/bin" "$work/bin/bash" "$work/install-deps" 2>&1)
status=$?
[ $status -eq 1 ] || fail "without root and sudo the status is $status, not 1"
grep -q 'no sudo here' <<<"$out" || fail "the message does not say that sudo is missing: $out"
grep -qx '  apt-get update && apt-get install -y --no-install-recommends build-essential .*libclang-rt-[0-9]*-dev python3-clang-[0-9]*' <<<"$out" ||
  fail "the message does not give the one apt-get line for every package: $out"
grep -q 'sudo: command not found' <<<"$out" && fail "the script still calls sudo: $out"

if [ $failures -eq 0 ]; then
  echo "install-deps: all checks passed"
  exit 0
fi
exit 1
