#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those
# that are missing. Usage: scripts/setup.sh [build|test|format]
set -euo pipefail
# The main job: the host build (zlib for EPUB books) and the reader's ARM
# cross build (its assembler, linker, objcopy and nm; the reader is
# freestanding and links no C library, so newlib is not needed); stb's PNG
# writer for `quillark preview`.
build_pkgs=(cmake make g++ zlib1g-dev gcc-arm-none-eabi binutils-arm-none-eabi libstb-dev)
# The tests: GoogleTest; the Unicode data and Python for the generated
# tables' checks; the emulator core for the reader's tests; MinGW-w64 with
# its zlib, Wine with its own fonts and Xvfb for the Windows programs
# (imagemagick takes their screenshots);
# clang and its runtime for the libFuzzer targets; emscripten (with pako, the
# page's inflater), Chromium and Selenium for the web page and its browser
# test; html2text, the yardstick of the HTML5 converter's benchmark; the
# 12-pixel bitmap fonts the wide font of Chinese, Japanese and Korean books
# is converted from.
test_pkgs=(libgtest-dev libmgba-dev unicode-data python3
           xfonts-wqy xfonts-shinonome xfonts-baekmuk
           g++-mingw-w64-x86-64 libz-mingw-w64-dev wine64 fonts-wine xvfb imagemagick
           clang libclang-rt-14-dev
           emscripten node-pako chromium chromium-driver python3-selenium
           html2text)
# scripts/format.sh: clang-format, whose version the .clang-format files
# were tuned with (14).
format_pkgs=(clang-format)
want=("${build_pkgs[@]}")
[ "${1:-build}" = test ] && want+=("${test_pkgs[@]}")
[ "${1:-build}" = format ] && want=("${format_pkgs[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
echo "Installing: ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
