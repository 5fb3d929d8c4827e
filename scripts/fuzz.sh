#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UBSan, and runs
# every target at once for a bounded time from fresh seeds, together with
# the reader's fuzz test in the emulator core. Fails if any of them does.
#
#   QUILLARK_FUZZ_SECONDS  time per target (default 60)
#   QUILLARK_FUZZ_SEED     the random seed of every run (default 1, so that
#                          a CI run repeats the last one); pick others by hand
#
# Crashing inputs land in build-fuzz/fuzz-run/crashes/<target>/; replay one
# with build-fuzz/fuzz/fuzz_<target> FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
seconds=${QUILLARK_FUZZ_SECONDS:-60}
seed=${QUILLARK_FUZZ_SEED:-1}
run=$build/fuzz-run

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUILLARK_SANITIZE=ON -DQUILLARK_FUZZ=ON -DQUILLARK_TESTS=ON -DQUILLARK_BENCH=OFF \
  -DQUILLARK_WINDOWS=OFF >/dev/null
cmake --build "$build" --target fuzzers reader_fuzz_tests -j "$(nproc)"

rm -rf "$run"
mkdir -p "$run/tmp"
"$build/fuzz/make_fuzz_seeds" "$run/seeds"
# libFuzzer ends a timed run without the target's clean-up: keep the build
# target's private directory in the run's folder.
export TMPDIR=$PWD/$run/tmp

targets=(decode_text html_to_text html5_to_text epub_container unwrap_text wrap_text build_rom
         preview_book)
pids=()
for target in "${targets[@]}"; do
  max_len=8192
  case $target in build_rom|decode_text) max_len=100000 ;; esac  # past the 64 KiB reading block
  [ "$target" = preview_book ] && max_len=24576  # the 8 KiB reader image and a text
  [ "$target" = epub_container ] && max_len=20000
  mkdir -p "$run/corpus/$target" "$run/crashes/$target"
  "$build/fuzz/fuzz_$target" -seed="$seed" -max_total_time="$seconds" -max_len="$max_len" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -dict="$run/seeds/html.dict" \
    -artifact_prefix="$run/crashes/$target/" "$run/corpus/$target" "$run/seeds/$target" \
    >"$run/$target.log" 2>&1 &
  pids+=($!)
done

# The reader: as many books as the same time allows, both boot modes.
for mode in Cartridge Multiboot; do
  QUILLARK_FUZZ_SEED=$seed QUILLARK_READER_FUZZ_BOOKS=100000 QUILLARK_READER_FUZZ_SECONDS=$seconds \
    "$build/fuzz/reader_fuzz_tests" --gtest_filter="*/$mode" >"$run/reader_$mode.log" 2>&1 &
  pids+=($!)
  targets+=("reader_$mode")
done

status=0
passed=0
failed=0
for i in "${!pids[@]}"; do
  name=${targets[$i]}
  log=$run/$name.log
  if wait "${pids[$i]}"; then
    runs=$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    books=$(grep -a -o '^[0-9]* books' "$log" || true)
    echo "fuzz $name: passed${runs:+ ($runs inputs in $seconds s)}${books:+ ($books)}"
    passed=$((passed + 1))
  else
    status=1
    failed=$((failed + 1))
    echo "fuzz $name: FAILED (seed $seed); the end of $log:"
    grep -a -v '^WRAP$\|^TAGSTRIP$\|^UNWRAP$' "$log" | tail -40
  fi
done
echo "fuzz run: $passed passed, $failed failed, 0 skipped"
exit $status
