#!/usr/bin/env bash
# Runs the Windows programs under Wine on a virtual display and drives them
# with gui_test_driver.exe.
#
#   scripts/wine-gui-test.sh WINDOWS_BUILD_DIR
#       the window tests; exit status 0 when all pass
#   scripts/wine-gui-test.sh WINDOWS_BUILD_DIR --screenshots OUT_DIR
#       writes gui-main.png, gui-about.png and gui-preview.png (the sample
#       book's first page) into OUT_DIR
#
# Starts its own Xvfb on a free display and a fresh Wine prefix in a
# temporary folder, and removes both when it ends, whichever way it ends.
# Exits 77, the tests' "skipped", when Wine or Xvfb is not installed.
set -euo pipefail

build_dir=$(cd "$1" && pwd)
mode=test
if [ "${2:-}" = --screenshots ]; then
  mode=screenshots
  shot_dir=$(mkdir -p "$3" && cd "$3" && pwd)
fi
gui_exe=$build_dir/gui/quillark_gui.exe
driver_exe=$build_dir/gui/gui_test_driver.exe
cli_exe=$build_dir/cli/quillark.exe
for f in "$gui_exe" "$driver_exe"; do
  [ -f "$f" ] || { echo "missing $f: build the Windows programs first" >&2; exit 1; }
done

# Debian's wine64 package alone (without its recommended wrapper package
# "wine") keeps the loader and the server in /usr/lib/wine.
wine=$(command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
for tool in "$wine" "$wineserver" Xvfb; do
  command -v "$tool" >/dev/null || {
    echo "skipped: $tool is not installed (scripts/setup.sh test installs Wine and Xvfb)"; exit 77; }
done
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quillark-wine.XXXXXX")
xvfb_pid=""
cleanup() {
  WINEPREFIX=$tmp/prefix "$wineserver" -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
  chmod -R u+w "$tmp" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to fd 3, so runs
# at the same time never meet.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$tmp/display" ] && break; sleep 0.05; done
display=$(tr -d '\n' <"$tmp/display")
[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }

# No Mono or Gecko installers, and no debugger window for a crash: a
# crashed program simply ends, and the test says so. A UTF-8 locale, so the
# Unix side hands the programs paths in any script.
export DISPLAY=":$display" WINEPREFIX=$tmp/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export LC_ALL=C.UTF-8
"$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w
# Wine's own fonts (fonts-wine: MS Sans Serif, Marlett for the caption
# buttons), so the windows look as on Windows. Started through the wine64
# loader alone, Wine does not find its data folder, so they are linked into
# the prefix's font folder, which it always reads.
for font in /usr/share/wine/fonts/*; do
  [ -e "$font" ] && ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
done

# Unix paths as the Windows programs see them, through drive Z:.
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

run_driver() { "$wine" "$driver_exe" "$@" 2>/dev/null; }

if [ "$mode" = screenshots ]; then
  # In a Wine desktop window, which draws the title bars that a bare X
  # server without a window manager does not; every program of the prefix
  # opens its windows there.
  "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 640x420 /f >/dev/null 2>&1
  "$wineserver" -k; "$wineserver" -w
  run_driver pose-main "$(winpath "$gui_exe")"
  import -window root -crop "$(run_driver where "Quillark GUI" | tr -d '\r')" +repage "$shot_dir/gui-main.png"
  run_driver pose-about
  import -window root -crop "$(run_driver where "About Quillark GUI" | tr -d '\r')" +repage "$shot_dir/gui-about.png"
  mkdir -p "$tmp/books"
  cp "$(dirname "$0")/../samples/alice29.txt" "$tmp/books/"
  run_driver pose-preview "$(winpath "$tmp/books/alice29.txt")" "$(winpath "$tmp/books/alice29.GBA")"
  import -window root -crop "$(run_driver where "Preview: alice29.GBA" | tr -d '\r')" +repage "$shot_dir/gui-preview.png"
  run_driver close
  exit 0
fi

# The program starts in a folder it cannot write to: one without write
# permission, or, when the tests run as root (who writes anyway), /sys,
# where nobody can create files.
mkdir -p "$tmp/work" "$tmp/locked"
chmod a-w "$tmp/locked"
if touch "$tmp/locked/probe" 2>/dev/null; then
  rm -f "$tmp/locked/probe"
  locked=/sys  # root writes anywhere; sysfs takes no new files from anyone
else
  locked=$tmp/locked
fi
cli_arg=()
[ -f "$cli_exe" ] && cli_arg=("$(winpath "$cli_exe")")
run_driver test "$(winpath "$gui_exe")" "$(winpath "$tmp/work")" "$(winpath "$locked")" "${cli_arg[@]}"
