#!/usr/bin/env bash
# The include check catches a project header written as <...>, a curses
# header outside console/terminal/ and the console's core including the
# virtual console.
source "$(dirname "$0")/scratch.sh"
scratch_copy includes
out=$GATES/includes.log

plant src/text/numbers.cpp '#include "text/numbers.h"' $'#include "text/numbers.h"\n\n#include <main/configuration.h>'
expect_failure "a header of main/ written as <...> in text/" "$out" \
  'numbers.cpp:[0-9]+: includes <main/configuration.h>, a header of src/' "$SCRATCH/scripts/check-includes" "$SCRATCH"

scratch_copy includes
plant src/console/console.cpp '#include "console/console.h"' $'#include "console/console.h"\n\n#include <curses.h>'
expect_failure "<curses.h> in the console's core" "$out" \
  'console.cpp:[0-9]+: includes <curses.h>, which only console/terminal/ may include' \
  "$SCRATCH/scripts/check-includes" "$SCRATCH"

scratch_copy includes
plant src/console/console.cpp '#include "console/console.h"' \
  $'#include "console/console.h"\n#include "console/virtual/virtual_console.h"'
expect_failure "the console's core including the virtual console" "$out" \
  'console.cpp:[0-9]+: includes console/virtual/virtual_console.h, which is in console/virtual, a layer above console' \
  "$SCRATCH/scripts/check-includes" "$SCRATCH"
