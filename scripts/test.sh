#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
# Robustness: every test again under AddressSanitizer and UBSan, then every
# fuzz target for QUILLARK_FUZZ_SECONDS (default 60) each, all at once.
scripts/sanitize.sh
scripts/fuzz.sh
