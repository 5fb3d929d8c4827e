#!/usr/bin/env bash
# Prints the SHA-256 of every output that a change meant to keep the
# system's behaviour must leave alone: the reader image, the books built
# from the samples, the test texts and the fuzz seeds (plain text, HTML,
# web pages, EPUBs) under several option sets, and preview pictures of them.
# Compare two trees with: diff <(scripts/output-hashes.sh A) <(scripts/output-hashes.sh B)
# BUILD_DIR (default: build) must hold a built quillark and make_fuzz_seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="$(realpath "${1:-build}")"
quillark="$build_dir/cli/quillark"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

sha256sum "$build_dir/reader/reader_image.bin" | sed "s|  .*|  reader_image.bin|"

"$build_dir/fuzz/make_fuzz_seeds" "$work/seeds" >/dev/null
mkdir -p "$work/src"
cp samples/*.txt builder/tests/texts/*.txt "$work/src/"
for kind in html_to_text:html html5_to_text:xhtml epub_container:epub decode_text:txt; do
  target="${kind%%:*}" extension="${kind##*:}"
  for seed in "$work/seeds/$target"/seed-*; do
    cp "$seed" "$work/src/$target-$(basename "$seed").$extension"
  done
done

for source in "$work/src"/*; do
  name="$(basename "$source")"
  for options in "" "--unwrap --chapters" "--no-unwrap --no-chapters"; do
    tag="${options// /}"
    out="$work/book.gba"
    rm -f "$out"
    status=0
    "$quillark" build "$source" $options -o "$out" >/dev/null 2>"$work/err" || status=$?
    if [ -f "$out" ]; then
      echo "$(sha256sum < "$out" | cut -c1-64)  $name [$tag] status $status"
      for page in 1 3; do
        rm -f "$work/page.png"
        "$quillark" preview "$out" --page "$page" -o "$work/page.png" >/dev/null 2>&1 || true
        [ -f "$work/page.png" ] && echo "$(sha256sum < "$work/page.png" | cut -c1-64)  $name [$tag] page $page"
      done
    else
      echo "$(sed "s|$work|WORK|g" "$work/err" | sha256sum | cut -c1-64)  $name [$tag] status $status (message)"
    fi
  done
done
