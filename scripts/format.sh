#!/usr/bin/env bash
# Formats the C and C++ sources the project owns with clang-format and the
# .clang-format files (the window code in gui/ has its own, in the style it
# is written in). Left alone: the generated table of HTML5 names (written
# by builder/tools/make_html5_names.py), the generated .inc tables, the
# assembler, and what lies between "clang-format off" and "on" (tables
# aligned by hand). The files were tuned with clang-format 14 (scripts/setup.sh
# format installs it); another version may format some lines otherwise.
#
#   scripts/format.sh          formats every such file in place
#   scripts/format.sh --check  changes nothing; prints how many lines the
#                              formatting would change and fails if any
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is missing: scripts/setup.sh format" >&2; exit 2; }

sources() {
  git ls-files -z -- '*.c' '*.cpp' '*.h' | grep -z -v -x 'builder/html5/html5_names_table.cpp'
}

if [ "${1:-}" = --check ]; then
  changed=$(sources | xargs -0 -n 16 -P "$(nproc)" sh -c '
    for f; do clang-format --style=file "$f" | diff "$f" - | grep -c "^<" || true; done' sh |
    awk '{ lines += $1; if ($1 > 0) files++ } END { printf "%d %d", lines, files }')
  echo "formatting would change ${changed% *} lines in ${changed#* } files"
  [ "${changed% *}" -eq 0 ]
else
  sources | xargs -0 clang-format -i --style=file
fi
