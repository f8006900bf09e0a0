#!/bin/sh
# Opens the window on a virtual X display and saves a picture of it.
# Usage: scripts/screenshot.sh [output.png [build dir]]
# Needs xvfb, xauth and imagemagick (scripts/install-deps.sh test). With
# openbox installed the window also gets its title bar; with xdotool, set
# TESMORA_KEYS (e.g. "ctrl+a 0 Escape") to type into the window first.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/window.png}"
build="${2:-$root/build}"
case "$out" in /*) ;; *) out="$(pwd)/$out" ;; esac
case "$build" in /*) ;; *) build="$(pwd)/$build" ;; esac
program="$build/bin/tesmora"
if [ ! -x "$program" ]; then
  echo "screenshot: $program is not built (run scripts/build.sh)" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/session.sh" <<'SESSION'
set -eu
program="$1" out="$2" work="$3" root="$4"
wm=""
if command -v openbox >/dev/null 2>&1; then
  openbox --sm-disable --config-file "$root/scripts/openbox-rc.xml" >/dev/null 2>&1 &
  wm=$!
  sleep 1
fi
# The table files go into the scratch folder, not the caller's.
(cd "$work" && exec "$program") &
app=$!
sleep 2
if ! kill -0 "$app" 2>/dev/null; then
  echo "screenshot: the window did not stay open" >&2
  exit 1
fi
if [ -n "${TESMORA_KEYS:-}" ] && command -v xdotool >/dev/null 2>&1; then
  # shellcheck disable=SC2086
  xdotool key --delay 100 $TESMORA_KEYS
  sleep 1
fi
import -window root "$out"
kill "$app" 2>/dev/null || true
[ -n "$wm" ] && kill "$wm" 2>/dev/null || true
wait 2>/dev/null || true
SESSION

xvfb-run -a -s "-screen 0 420x380x24 -dpi 96" sh "$work/session.sh" "$program" "$out" "$work" "$root"
# Only the window (with its frame, if any): cut away the empty black screen.
convert "$out" -trim +repage -strip "$out"
echo "Saved $out"
