#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UBSan in build-asan
# and runs every test there. The Windows programs are left to the normal
# build: the sanitizers do not reach them, so they would only be built and
# tested again.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLARK_SANITIZE=ON \
  -DQUILLARK_TESTS=ON -DQUILLARK_BENCH=OFF -DQUILLARK_WINDOWS=OFF >/dev/null
cmake --build build-asan -j "$(nproc)"
# A leak fails the test that made it; whole stacks name where it was made.
export LSAN_OPTIONS=fast_unwind_on_malloc=0
export UBSAN_OPTIONS=print_stacktrace=1
exec scripts/ctest-run.sh build-asan "sanitizer suite"
