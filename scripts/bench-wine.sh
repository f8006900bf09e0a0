#!/bin/sh
# tesmora.exe's start-up under Wine against the least MinGW window with
# Chinese text (benchmarks/minimal_window-win32.cpp): the time from launch
# until the window is mapped on the X display, taken by
# benchmarks/first_window_watch.cpp. Launches are pinned to one CPU and
# interleaved (ABBA), after two launches of each to warm the prefix; prints
# the medians, the median ratio and its 95 % interval. One Wine server
# serves all launches. Not part of ./test.
#   TESMORA_WINE_RUNS rounds (31 by default), TESMORA_BENCH_CPU the CPU
#   (the last one by default).
# Needs the Windows build (it builds tesmora.exe into build-win/ if missing),
# wine, xvfb, openbox and libx11-dev (scripts/install-deps.sh test).
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-win"
if [ -z "${TESMORA_IN_XVFB:-}" ]; then
  TESMORA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" sh "$0" "$@"
fi
runs=${TESMORA_WINE_RUNS:-31}
cpu=${TESMORA_BENCH_CPU:-$(($(nproc) - 1))}

if [ ! -f "$build/bin/tesmora.exe" ]; then
  toolchain=""
  grep -q 'mingw-w64-x86_64.cmake' "$build/CMakeCache.txt" 2>/dev/null ||
    toolchain="-DCMAKE_TOOLCHAIN_FILE=$root/cmake/mingw-w64-x86_64.cmake"
  cmake -S "$root" -B "$build" -G Ninja $toolchain -DTESMORA_WINDOW=ON -DTESMORA_TESTS=OFF \
    -DTESMORA_BENCHMARKS=OFF -DTESMORA_FUZZ=OFF >/dev/null
  cmake --build "$build" --target tesmora >/dev/null
fi
bench="$build/bench"
mkdir -p "$bench"
# As tesmora.exe is built: optimised, static, a GUI program with wWinMain.
x86_64-w64-mingw32-g++ -O2 -std=c++20 -Wall -Wextra -Wpedantic -municode -mwindows -static \
  "$root/benchmarks/minimal_window-win32.cpp" -o "$bench/minimal_window.exe"
c++ -O2 -std=c++20 -Wall -Wextra -Wpedantic "$root/benchmarks/first_window_watch.cpp" -lX11 \
  -o "$bench/first_window_watch"

session_name=bench-wine
. "$root/scripts/wine-session.sh"
session_start 96
# One server for all launches, kept running between them: what is measured is
# the program's own start, not the server's.
"$wineserver" -p
mkdir -p "$session_dir/work"
cd "$session_dir/work"

# launch NAME EXE TITLE: one launch; prints "NAME MILLISECONDS".
launch() {
  ms=$("$bench/first_window_watch" "$cpu" "$3" 60 "$wine" "$2") ||
    session_fail "$1 showed no window named $3"
  # Let Wine's services wind down after the process before the next launch.
  sleep 0.3
  echo "$1 $ms"
}
for warm in 1 2; do
  launch tesmora.exe "$build/bin/tesmora.exe" Tesmora >/dev/null
  launch minimal_window.exe "$bench/minimal_window.exe" Minimal >/dev/null
done
round=1
while [ "$round" -le "$runs" ]; do
  if [ $((round % 2)) -eq 1 ]; then
    a=$(launch tesmora.exe "$build/bin/tesmora.exe" Tesmora)
    b=$(launch minimal_window.exe "$bench/minimal_window.exe" Minimal)
  else
    b=$(launch minimal_window.exe "$bench/minimal_window.exe" Minimal)
    a=$(launch tesmora.exe "$build/bin/tesmora.exe" Tesmora)
  fi
  echo "$round $a"
  echo "$round $b"
  round=$((round + 1))
done >"$session_dir/rounds"
echo "tesmora.exe against a minimal MinGW window under Wine, first window mapped," \
  "pinned to CPU $cpu:"
python3 "$root/scripts/startup-ratio.py" tesmora.exe minimal_window.exe <"$session_dir/rounds"
