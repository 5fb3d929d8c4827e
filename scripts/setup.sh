#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those
# that are missing. Usage: scripts/setup.sh [build|test]
set -euo pipefail
build_pkgs=(cmake make g++ gcc-arm-none-eabi libnewlib-arm-none-eabi binutils-arm-none-eabi)
test_pkgs=(googletest libgtest-dev libbenchmark-dev libmgba-dev unicode-data python3
           g++-mingw-w64-x86-64 wine64 xvfb imagemagick xdotool
           clang libclang-rt-14-dev
           emscripten chromium chromium-driver python3-selenium)
want=("${build_pkgs[@]}")
[ "${1:-build}" = test ] && want+=("${test_pkgs[@]}")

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
