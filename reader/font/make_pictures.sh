#!/usr/bin/env bash
# Redraws font_strip.png, font_chart.png, font_page.png and the repertoire
# charts (repertoire_latin/vietnamese/greek/cyrillic.png) from the font art.
# Usage: reader/font/make_pictures.sh BUILD_DIR   (needs imagemagick)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:?build directory}"
cmake --build "$build" --target font_pictures
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$build/reader/font_pictures" "$root/samples/alice29.txt" "$tmp"
for name in font_strip font_chart font_page repertoire_latin repertoire_vietnamese repertoire_greek repertoire_cyrillic; do
  convert "$tmp/$name.ppm" -strip "$root/reader/font/$name.png"
done
