#!/usr/bin/env bash
# Installs what the build needs, builds quillark and converts the sample book.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUILLARK_TESTS=OFF -DQUILLARK_BENCH=OFF
cmake --build build -j "$(nproc)" --target quillark
mkdir -p out
build/cli/quillark build samples/alice29.txt -o out/alice29.gba
