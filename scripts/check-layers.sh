#!/usr/bin/env bash
# Checks that the project's own includes point down the layers: every
# #include "..." names a file from the repository root, and a file includes
# only files of its own layer and of the layers below it. Tests (every
# tests/ folder, fuzz/ and bench/) may include any layer; no other code
# includes theirs. Prints each include that breaks the rule; exits 1 if any.
set -euo pipefail
cd "$(dirname "$0")/.."

# The layer of a path and its height, lowest first. The builder's groups are
# layers of their own; the three programs stand side by side.
layer_of() {
  case "$1" in
    */tests/* | tests/* | fuzz/* | bench/*) echo "99 tests" ;;
    reader/*) echo "10 reader" ;;
    files/*) echo "20 files" ;;
    builder/charset/*) echo "31 builder/charset" ;;
    builder/decode/*) echo "32 builder/decode" ;;
    builder/text/*) echo "33 builder/text" ;;
    builder/html/*) echo "34 builder/html" ;;
    builder/html5/*) echo "35 builder/html5" ;;
    builder/epub/*) echo "36 builder/epub" ;;
    builder/wide_font/*) echo "37 builder/wide_font" ;;
    builder/book/*) echo "38 builder/book" ;;
    builder/*) echo "30 builder" ;;  # build_flags.h, which every group shares
    preview/*) echo "40 preview" ;;
    frontend/*) echo "50 frontend" ;;
    cli/*) echo "60 cli" ;;
    gui/*) echo "60 gui" ;;
    web/*) echo "60 web" ;;
    *) echo "0 unknown" ;;
  esac
}

# Made by the build, in its own folder.
generated="quillark_version.h"

faults=0
while IFS= read -r file; do
  read -r height layer <<< "$(layer_of "$file")"
  while IFS= read -r included; do
    case " $generated " in *" $included "*) continue ;; esac
    if [ ! -f "$included" ]; then
      echo "$file: #include \"$included\" is not written from the repository root"
      faults=$((faults + 1))
      continue
    fi
    read -r their_height their_layer <<< "$(layer_of "$included")"
    if [ "$layer" = unknown ] || [ "$their_layer" = unknown ]; then
      echo "$file: #include \"$included\": a file in no layer (give its folder one in $0)"
      faults=$((faults + 1))
    elif [ "$their_layer" != "$layer" ] && [ "$their_height" -ge "$height" ]; then
      echo "$file: #include \"$included\": $layer may not include $their_layer"
      faults=$((faults + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find reader files builder preview frontend cli gui web tests fuzz bench -type f \
           \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.S' -o -name '*.inc' \) | sort)

if [ "$faults" -ne 0 ]; then
  echo "$faults include(s) break the layers (see the README's Layout)"
  exit 1
fi
echo "every include is written from the repository root and points down the layers"
