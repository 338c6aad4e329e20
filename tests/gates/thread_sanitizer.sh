#!/usr/bin/env bash
# ThreadSanitizer over the tests that start threads catches the counter of
# file waits written without its lock, which the watcher thread reads: the
# station on the real terminal counts a file wait at every file it reads.
source "$(dirname "$0")/scratch.sh"
scratch_copy thread_sanitizer
plant src/console/terminal/termination.cpp \
  $'void beginFileWait() {\n    std::lock_guard lock(fileWaitMutex);\n' $'void beginFileWait() {\n'
build=$SCRATCH/build
cmake -S "$SCRATCH" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTESTORIA_TSAN=ON -DTESTORIA_WERROR=ON \
  -DTESTORIA_TESTS=ON -DTESTORIA_BENCH=OFF -DTESTORIA_FUZZ=OFF >/dev/null
cmake --build "$build" -j "$JOBS" --target terminal_test >/dev/null
expect_failure "the file-wait counter written without its lock" "$GATES/thread_sanitizer.log" \
  'ThreadSanitizer: data race' env TSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir "$build" --output-on-failure -L threads -R '^StartOnTheTerminal\.'
