#!/usr/bin/env bash
# The configuration stops, naming the package, when the tests are on and
# libvterm or GoogleTest is missing.
source "$(dirname "$0")/scratch.sh"
scratch_copy configure

# pkg-config without vterm.pc: the same search path, every other file kept.
pc=$SCRATCH/pkgconfig
mkdir -p "$pc"
IFS=: read -r -a path <<<"$(pkg-config --variable pc_path pkg-config)"
for dir in "${path[@]}"; do
  for file in "$dir"/*.pc; do
    [ -e "$file" ] && [ "${file##*/}" != vterm.pc ] && ln -sf "$file" "$pc/"
  done
done
expect_failure "configuring the tests without libvterm" "$GATES/configure.log" \
  'libvterm is missing, and the tests need it: install libvterm-dev' \
  env PKG_CONFIG_LIBDIR="$pc" cmake -S "$SCRATCH" -B "$SCRATCH/no-vterm" -DTESTORIA_TESTS=ON -DTESTORIA_FUZZ=OFF

# GoogleTest out of sight: CMake told that it is not there.
expect_failure "configuring the tests without GoogleTest" "$GATES/configure.log" \
  'GoogleTest is missing, and the tests need it: install libgtest-dev' \
  cmake -S "$SCRATCH" -B "$SCRATCH/no-gtest" -DTESTORIA_TESTS=ON -DTESTORIA_FUZZ=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
