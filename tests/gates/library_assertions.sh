#!/usr/bin/env bash
# The sanitizer build catches a write one past the end of answerMark, which
# can land in memory the vector holds but does not use, where AddressSanitizer
# sees good memory: the standard library's assertions do.
source "$(dirname "$0")/scratch.sh"
scratch_copy library_assertions
plant src/answering/answer_entry.cpp '        s.question.answerMark.assign(answerRows(s.question), 0);' \
  $'        s.question.answerMark.assign(answerRows(s.question), 0);\n        s.question.answerMark[s.question.answerMark.size()] = 0;'
build=$SCRATCH/build
cmake -S "$SCRATCH" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTESTORIA_SANITIZE=ON -DTESTORIA_WERROR=ON \
  -DTESTORIA_TESTS=ON -DTESTORIA_BENCH=OFF -DTESTORIA_FUZZ=OFF >/dev/null
cmake --build "$build" -j "$JOBS" --target testoria_answering_test >/dev/null
expect_failure "a write past the end of answerMark in the answer entry" "$GATES/library_assertions.log" \
  "Assertion '__n < this->size\(\)' failed" "$build/src/testoria_answering_test" --gtest_brief=1
