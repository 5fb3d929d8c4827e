#!/usr/bin/env bash
# Installs what the build needs, builds quillark and converts the sample book
# into a playable cartridge image, out/alice29.gba. The sample is hard-wrapped
# for another width, so its paragraphs are joined first (--unwrap).
# QUILLARK_BUILD_DIR names another build directory (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${QUILLARK_BUILD_DIR:-build}"
scripts/setup.sh build
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DQUILLARK_TESTS=OFF -DQUILLARK_BENCH=OFF
cmake --build "$build_dir" -j "$(nproc)" --target quillark
mkdir -p out
"$build_dir/cli/quillark" build samples/alice29.txt --unwrap --chapters -o out/alice29.gba
echo "The book is in $(pwd)/out/alice29.gba: load it into a GBA emulator or flash cartridge."
