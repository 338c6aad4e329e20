#!/usr/bin/env bash
# The signal-handler check catches an fprintf in the crash handler.
source "$(dirname "$0")/scratch.sh"
scratch_copy signal_handler
plant src/console/terminal/termination.cpp $'    int saved = errno;\n    restoreForTheEnd();' \
  $'    int saved = errno;\n    std::fprintf(stderr, "ended by signal %d\\n", sig);\n    restoreForTheEnd();'
plant src/console/terminal/termination.cpp '#include <cstring>' $'#include <cstdio>\n#include <cstring>'
# The build's compile commands are all the check needs.
cmake -S "$SCRATCH" -B "$SCRATCH/build" -DTESTORIA_TESTS=OFF -DTESTORIA_BENCH=OFF -DTESTORIA_FUZZ=OFF >/dev/null
expect_failure "fprintf in the crash handler" "$GATES/signal_handler.log" \
  'termination.cpp:[0-9]+: onFatalSignal calls fprintf, which is not async-signal-safe' \
  "$SCRATCH/scripts/check-signal-handlers" "$SCRATCH/build" "$SCRATCH"
