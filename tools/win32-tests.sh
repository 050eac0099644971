#!/usr/bin/env bash
# Builds the Windows build (the same source tree, cross-compiled with mingw-w64; see
# cmake/mingw-toolchain.cmake) in build-win32/ and runs its tests under wine inside a private Xvfb
# display. Exits with ctest's code.
#
# Wine is started once, with its output going nowhere, before anything runs through it: wine's
# helper processes (services, explorer) otherwise inherit ctest's output pipes and each test waits
# for them to go idle, and gtest discovery can hang until its time-out.
#
# Environment: YX_WIN32_BUILD (default build-win32), WINEPREFIX (default <build>/wine-prefix; a
# fresh prefix takes about 10 s to create), YX_JOBS (default 4).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${YX_WIN32_BUILD:-build-win32}
jobs=${YX_JOBS:-4}
mkdir -p "$build"
build=$(cd "$build" && pwd)
# Keeps the build folder (and the wine prefix in it) out of git status.
[ -f "$build/.gitignore" ] || echo '*' >"$build/.gitignore"
# A cache made for another source folder (the Windows build used to be a project of its own) cannot
# be reused: start the build over, keeping the wine prefix.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles" "$build/build.ninja"
fi

find_tool() {
  for candidate in "$@"; do
    if command -v "$candidate" >/dev/null 2>&1; then command -v "$candidate"; return 0; fi
  done
  return 1
}
wine=$(find_tool wine wine64 /usr/lib/wine/wine64) || { echo "wine is not installed" >&2; exit 1; }
wineserver=$(find_tool wineserver /usr/lib/wine/wineserver) || { echo "wineserver is not installed" >&2; exit 1; }
command -v x86_64-w64-mingw32-g++-posix >/dev/null || { echo "mingw-w64 is not installed" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 1; }

export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}  # no Mono/Gecko installer dialogs
export YX_WINE_BIN=$wine YX_WINESERVER_BIN=$wineserver YX_BUILD=$build YX_ROOT=$root YX_JOBS=$jobs

# The whole run happens inside one display: a wineserver started without one keeps a desktop
# without a display, and every later window call fails. A window manager (openbox) answers wine's
# focus changes at once; without one each foreground change waits about two seconds.
#
# And without address randomization (setarch -R, inherited by every process of the run). Debian's
# wine has no preloader to reserve the addresses Windows programs expect before anything else takes
# them; its loader is a fixed-address program at 0x7d000000, and the kernel starts such a program's
# heap anywhere in the gigabyte above it. About one start in five thousand the heap covers
# 0x7ffe0000, where wine must map the page every Windows process shares with the system: that
# process exits with status 1 before its program runs, and with WINEDEBUG=-all it says nothing.
# Without randomization the heap starts right after the loader, far below that page.
exec setarch "$(uname -m)" -R xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash -c '
  set -u
  wm=""
  if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & wm=$!; fi
  "$YX_WINESERVER_BIN" -p
  "$YX_WINE_BIN" wineboot -i >/dev/null 2>&1 </dev/null
  rc=0
  if [ ! -f "$YX_BUILD/CMakeCache.txt" ] || [ ! -f "$YX_BUILD/build.ninja" ]; then
    cmake -S "$YX_ROOT" -B "$YX_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_TOOLCHAIN_FILE="$YX_ROOT/cmake/mingw-toolchain.cmake" -DYX_WINE="$YX_WINE_BIN" || rc=$?
  fi
  [ $rc = 0 ] && { cmake --build "$YX_BUILD" -j "$YX_JOBS" || rc=$?; }
  [ $rc = 0 ] && { ctest --test-dir "$YX_BUILD" -j "$YX_JOBS" --output-on-failure || rc=$?; }
  "$YX_WINESERVER_BIN" -k 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  exit $rc
'
