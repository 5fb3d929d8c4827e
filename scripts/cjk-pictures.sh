#!/usr/bin/env bash
# Makes the README's pictures of a Japanese, a Chinese and a Korean page:
# docs/reader-japanese.png, reader-chinese.png and reader-korean.png, the
# first page of samples/NAME.txt twice the console's size, as `quillark
# preview` draws it (the emulator tests hold the console's screen to that,
# pixel for pixel). Needs a build whose builder has the wide font, which
# the Debian packages xfonts-wqy, xfonts-shinonome and xfonts-baekmuk give.
#
#   scripts/cjk-pictures.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
quillark="${1:-build}/cli/quillark"
[ -x "$quillark" ] || { echo "no $quillark: build quillark first" >&2; exit 1; }
for name in japanese chinese korean; do
  "$quillark" preview "samples/$name.txt" --scale 2 -o "docs/reader-$name.png"
done
