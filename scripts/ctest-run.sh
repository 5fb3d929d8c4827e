#!/usr/bin/env bash
# Runs the tests of one build directory and prints one line of what ran:
#   scripts/ctest-run.sh BUILD_DIR NAME
# ends with "NAME: N passed, N failed, N skipped" (disabled tests count as
# skipped) and exits with ctest's status. A directory without tests fails.
set -uo pipefail
build=$1
name=$2
junit=$(cd "$build" && pwd)/ctest-results.xml
rm -f "$junit"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" --output-junit "$junit"
status=$?

# The counts stand in the attributes of the JUnit file's <testsuite>.
attr() { sed -n "s/^[[:space:]]*$1=\"\([0-9]*\)\".*/\1/p" "$junit" | head -n 1; }
if [ -f "$junit" ]; then
  tests=$(attr tests); failed=$(attr failures); skipped=$(( $(attr skipped) + $(attr disabled) ))
  echo "$name: $(( tests - failed - skipped )) passed, $failed failed, $skipped skipped"
else
  echo "$name: 0 passed, 1 failed, 0 skipped (no results: ctest ran no test)"
  [ $status -eq 0 ] && status=1
fi
exit $status
