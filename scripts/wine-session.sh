# Sourced by the scripts that show tesmora.exe under Wine on a virtual X
# display (run inside xvfb-run): a throwaway prefix, a window manager, and
# helpers to start the window, find it and read its pixels. The caller sets
# root (the checkout) and may set session_name (for messages).
# Needs wine, xvfb, xauth, openbox, xdotool and imagemagick.

session_fail() { echo "${session_name:-wine-session}: FAILED: $*" >&2; exit 1; }

wine=$(command -v wine || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
[ -n "$wine" ] || session_fail "Wine is not installed (scripts/install-deps.sh test installs it)"
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

session_dir=$(mktemp -d)
# A home of its own too: Wine links the prefix's Documents and Desktop to the
# home's, and no menu entries for the host's desktop.
mkdir -p "$session_dir/home"
export HOME="$session_dir/home"
export WINEPREFIX="$session_dir/prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8
session_wm=""

session_end() {
  "$wineserver" -k >/dev/null 2>&1 || true
  [ -z "$session_wm" ] || kill "$session_wm" 2>/dev/null || true
  [ -n "${TESMORA_KEEP_SESSION:-}" ] || rm -rf "$session_dir"
}
trap session_end EXIT

# session_start [DPI]: boots the prefix (at DPI, 96 unless given) and, on a
# display, starts the window manager.
session_start() {
  # A first boot that fails (seen once in a while on a loaded machine) is
  # tried once more in a new prefix; its log is shown when both fail, since
  # the session's folder goes with the session.
  status=0
  timeout 300 "$wine" wineboot --init >"$session_dir/wineboot.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "${session_name:-wine-session}: wineboot --init failed with status $status; trying a new prefix" >&2
    "$wineserver" -k >/dev/null 2>&1 || true
    timeout 60 "$wineserver" -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    status=0
    timeout 300 "$wine" wineboot --init >"$session_dir/wineboot.log" 2>&1 || status=$?
  fi
  if [ "$status" -ne 0 ]; then
    tail -n 20 "$session_dir/wineboot.log" >&2
    session_fail "Wine cannot start a prefix (wineboot --init: status $status)"
  fi
  [ -n "${DISPLAY:-}" ] || return 0
  session_set_dpi "${1:-96}"
  openbox --sm-disable --config-file "$root/scripts/openbox-rc.xml" >/dev/null 2>&1 &
  session_wm=$!
}

# session_set_dpi DPI: what Wine reports as the screen's DPI from now on.
session_set_dpi() {
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
    session_fail "cannot set LogPixels to $1"
  "$wineserver" -w
}

# session_high_contrast: the classic high-contrast colours (white button
# text on black button faces, no visual styles) for the programs started
# from now on.
session_high_contrast() {
  for colour in "ButtonFace 0 0 0" "ButtonText 255 255 255"; do
    "$wine" reg add 'HKCU\Control Panel\Colors' /v "${colour%% *}" /t REG_SZ /d "${colour#* }" /f \
      >/dev/null 2>&1 || session_fail "cannot set the colour ${colour%% *}"
  done
  "$wine" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive /t REG_SZ \
    /d 0 /f >/dev/null 2>&1 || session_fail "cannot turn the visual styles off"
  "$wineserver" -w
}

# session_open EXE DIR: starts EXE in DIR; sets app (the process) and wid
# (its X window) once the window is shown.
session_open() {
  (cd "$2" && exec "$wine" "$1") &
  app=$!
  wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tesmora$' 2>/dev/null | head -n 1) ||
    true
  [ -n "$wid" ] || session_fail "the window did not show"
  # Let it paint before anyone looks at it.
  sleep 1
}

# session_close: closes the window as a user does (Alt+F4); the process has
# to end with exit code 0.
session_close() {
  xdotool windowactivate --sync "$wid" key alt+F4 >/dev/null 2>&1
  status=0
  timeout 30 sh -c "while kill -0 $app 2>/dev/null; do sleep 0.2; done" || status=$?
  [ "$status" -eq 0 ] || session_fail "the window is still open 30 s after Alt+F4"
  status=0
  wait "$app" || status=$?
  [ "$status" -eq 0 ] || session_fail "closing the window ended the program with exit code $status"
}

# session_shot FILE: a picture of the whole screen.
session_shot() { import -window root "$1"; }

# session_client FILE: the client area in a screenshot, found as the largest
# connected patch of the form's grey (Wine paints captions in that grey
# too, but apart from the client area); prints "WIDTH HEIGHT LEFT TOP".
session_client() {
  convert "$1" -alpha off -fill black +opaque 'rgb(128,128,128)' -fill white -opaque 'rgb(128,128,128)' \
    -define connected-components:verbose=true -connected-components 4 null: |
    awk '$NF ~ /255,255,255|gray\(255\)/ && $4 > area { area = $4; box = $2 } END { print box }' |
    sed 's/[x+]/ /g'
}

# session_count FILE W H X Y EXPRESSION: how many pixels of that rectangle
# satisfy the -fx EXPRESSION (r, g, b from 0 to 1).
session_count() {
  convert "$1" -alpha off -crop "${2}x${3}+${4}+${5}" +repage -colorspace sRGB \
    -fx "$6" -format '%[fx:round(mean*w*h)]' info:
}
