# Sourced by the planted-fault scripts of tests/gates/: a scratch copy of the
# source tree to plant a fault in, and the expectations on a gate's run.
#   scratch_copy NAME     copies the tree to $GATES/NAME (GATES: build/gates
#                         when not set) and sets SCRATCH to it
#   plant FILE FROM TO    replaces the text FROM by TO in FILE of the copy;
#                         fails when FROM is not there, so a plant cannot
#                         silently miss after the code has changed
#   expect_failure WHAT OUTPUT-FILE PATTERN COMMAND...
#                         runs COMMAND, output to OUTPUT-FILE; passes when it
#                         fails and the output holds PATTERN (grep -E)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
GATES=${GATES:-$ROOT/build/gates}
JOBS=${JOBS:-4}

scratch_copy() {
  SCRATCH=$GATES/$1
  rm -rf "$SCRATCH"
  mkdir -p "$SCRATCH"
  (cd "$ROOT" && tar --exclude=./build --exclude=./.git -cf - .) | (cd "$SCRATCH" && tar -xf -)
}

plant() {
  local file=$SCRATCH/$1
  FROM=$2 TO=$3 python3 - "$file" <<'PY'
import os, sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
if os.environ["FROM"] not in text:
    sys.exit(f"plant: {path} no longer holds the text to replace")
open(path, "w", encoding="utf-8").write(text.replace(os.environ["FROM"], os.environ["TO"], 1))
PY
}

expect_failure() {
  local what=$1 output=$2 pattern=$3
  shift 3
  if ("$@") >"$output" 2>&1; then
    echo "gate did not bite: $what passed with the fault planted (output in $output)" >&2
    return 1
  fi
  if ! grep -Eq "$pattern" "$output"; then
    echo "gate failed for another reason than the fault: $what; expected /$pattern/ in $output:" >&2
    tail -n 20 "$output" >&2
    return 1
  fi
  echo "caught: $what"
}
