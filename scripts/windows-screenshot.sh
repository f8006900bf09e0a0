#!/bin/sh
# Opens tesmora.exe under Wine on a virtual X display with a window manager
# and saves a picture of the window, frame and all.
# Usage: scripts/windows-screenshot.sh [output.png [build dir [DPI]]]
#   default: docs/windows-window.png from build-win/ at 96 DPI
# Needs the Windows build (scripts/windows-test.sh makes it) and wine, xvfb,
# xauth, openbox, xdotool and imagemagick (scripts/install-deps.sh test).
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/docs/windows-window.png}"
build="${2:-$root/build-win}"
dpi="${3:-96}"
case "$out" in /*) ;; *) out="$(pwd)/$out" ;; esac
case "$build" in /*) ;; *) build="$(pwd)/$build" ;; esac
if [ -z "${TESMORA_IN_XVFB:-}" ]; then
  TESMORA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 800x600x24 -dpi $dpi" sh "$0" "$out" "$build" "$dpi"
fi

session_name=windows-screenshot
. "$root/scripts/wine-session.sh"
exe="$build/bin/tesmora.exe"
[ -f "$exe" ] || session_fail "$exe is not built (run scripts/windows-test.sh)"
session_start "$dpi"
# The table files would go into the scratch folder, not the caller's.
mkdir -p "$session_dir/work"
session_open "$exe" "$session_dir/work"
eval "$(xdotool getwindowgeometry --shell "$wid")"
mkdir -p "$(dirname "$out")"
# shellcheck disable=SC2153
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
session_close
echo "Saved $out"
