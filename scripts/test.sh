#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test: the
# normal suite (Windows programs under Wine included), the suite again under
# AddressSanitizer and UBSan, and the fuzz run. Ends with what ran:
#   normal suite: N passed, N failed, N skipped; sanitizer suite: ...; fuzz run: ...
#   total: N passed, N failed, N skipped
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test

# Every option the suite relies on is named, so a build directory that
# another command configured differently (the main job turns the tests off)
# is set right again.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release \
  -DQUILLARK_TESTS=ON -DQUILLARK_BENCH=ON -DQUILLARK_WINDOWS=ON
cmake --build build -j "$(nproc)"

results=()
status=0
run() {  # run NAME COMMAND...: keeps the command's last line, its summary
  local name=$1 log
  shift
  log=$(mktemp)
  "$@" 2>&1 | tee "$log" || status=1
  results+=("$(grep -a "^$name: [0-9]* passed" "$log" | tail -n 1)")
  [ -n "${results[-1]}" ] || { results[-1]="$name: 0 passed, 1 failed, 0 skipped (no summary)"; status=1; }
  rm -f "$log"
}
run "normal suite" scripts/ctest-run.sh build "normal suite"
# Robustness: every test again under the sanitizers, then every fuzz target
# for QUILLARK_FUZZ_SECONDS (default 60) each, all at once.
run "sanitizer suite" scripts/sanitize.sh
run "fuzz run" scripts/fuzz.sh

total() { printf '%s\n' "${results[@]}" | grep -o "[0-9]* $1" | awk '{n += $1} END {print n + 0}'; }
echo
(IFS=';'; echo "${results[*]}" | sed 's/;/; /g')
echo "total: $(total passed) passed, $(total failed) failed, $(total skipped) skipped"
exit $status
