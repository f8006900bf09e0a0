#!/bin/sh
# Drives the real tesmora.exe under Wine on a virtual X display with a window
# manager, with real key events (xdotool), at 96 and at 144 DPI; runs the
# window's in-process tests there too. Called by windows-test.sh.
# Usage: scripts/windows-window-test.sh [build dir]   (default build-win/)
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-win}"
case "$build" in /*) ;; *) build="$(pwd)/$build" ;; esac
if [ -z "${TESMORA_IN_XVFB:-}" ]; then
  TESMORA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" sh "$0" "$build"
fi

session_name=windows-window-test
. "$root/scripts/wine-session.sh"
fail() { session_fail "$*"; }
say() { echo "windows-window-test: $*"; }

exe="$build/bin/tesmora.exe"
golden="$root/tests/golden"
hex="SPWM脉宽数组表16进制.txt"
dec="SPWM脉宽数组表10进制.txt"
[ -f "$exe" ] || fail "$exe is not built"
runs="$build/window-runs"
rm -rf "$runs"
mkdir -p "$runs"
printf 'SPWMTABLE[]={\r\n' >"$runs/header-only.txt"
started=$(date +%s)
session_start 96

# keys KEY...: real key presses into the window (which must be active).
keys() { xdotool windowactivate --sync "$wid" key --delay 40 "$@" >/dev/null 2>&1; }

# expect_files CASE HEX DEC: waits for both table files in $work to hold the
# bytes of HEX and DEC.
expect_files() {
  tries=0
  until cmp -s "$work/$hex" "$2" 2>/dev/null && cmp -s "$work/$dec" "$3" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "$1: the files do not match $(basename "$2") and $(basename "$3")"
    sleep 0.1
  done
}
expect_golden() { expect_files "$1" "$golden/$2.hex.txt" "$golden/$2.dec.txt"; }
clear_files() { rm -f "$work/$hex" "$work/$dec"; }

# error_box CASE: waits for the error box, a second window named Tesmora,
# and sets box to it.
error_box() {
  box=""
  tries=0
  while [ -z "$box" ]; do
    box=$(xdotool search --onlyvisible --name '^Tesmora$' 2>/dev/null | grep -vx "$wid" | head -n 1 || true)
    tries=$((tries + 1))
    [ -n "$box" ] || [ "$tries" -lt 100 ] || fail "$1: no error box"
    [ -n "$box" ] || sleep 0.1
  done
}

# close_box CASE: Enter closes the box; the window is the only one again.
close_box() {
  xdotool windowactivate --sync "$box" key Return >/dev/null 2>&1
  tries=0
  while xdotool search --onlyvisible --name '^Tesmora$' 2>/dev/null | grep -qvx "$wid"; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "$1: Enter did not close the error box"
    sleep 0.1
  done
}

# open_at DPI WIDTH HEIGHT: opens the window in $runs/dpi-DPI ($work) and
# takes a screenshot ($shot), in which the client area has to be WIDTH x
# HEIGHT pixels; its corner is at cx, cy.
open_at() {
  work="$runs/dpi-$1"
  shot="$runs/window-$1.png"
  mkdir -p "$work"
  session_open "$exe" "$work"
  session_shot "$shot"
  # shellcheck disable=SC2046
  set -- "$1" "$2" "$3" $(session_client "$shot")
  [ "$4 $5" = "$2 $3" ] || fail "client area at $1 DPI is $4 x $5, not $2 x $3"
  cx=$6 cy=$7
}

# in_process DPI: the window's in-process tests, at the display's DPI.
in_process() {
  tests="$build/bin/win32_main_form_tests.exe"
  [ -f "$tests" ] || fail "$tests is not built"
  (cd "$runs" && TESMORA_EXPECTED_DPI=$1 timeout 120 "$wine" "$tests" --gtest_brief=1) ||
    fail "in-process window tests at $1 DPI"
}

# --- 96 DPI: the window as it opens. ---
open_at 96 300 285
# count W H X Y EXPRESSION, relative to the client area.
count() { session_count "$shot" "$1" "$2" $((cx + $3)) $((cy + $4)) "$5"; }
grey='r==128/255&&g==128/255&&b==128/255'
[ "$(count 50 15 240 265 "$grey")" -eq 750 ] || fail "the background is not grey"
[ "$(count 32 32 0 0 "!($grey)")" -gt 100 ] || fail "no icon at the top-left corner"
# Labels: green text on the grey and nothing else (no boxes behind them);
# the areas are the labels' places in twips / 15, up to the fields.
for area in "111 19 16 32" "22 20 264 32" "146 19 16 80" "21 20 264 80" "84 12 40 104" \
  "133 19 8 128" "11 20 264 128" "160 19 8 176" "11 20 264 176"; do
  # shellcheck disable=SC2086
  set -- $area
  [ "$(count "$@" 'g>r+0.25&&r==b')" -gt 10 ] || fail "no green text in the label at $3,$4"
  [ "$(count "$@" "!($grey)&&!(g>r&&r==b)")" -eq 0 ] || fail "something other than green on grey at $3,$4"
done
# Fields: white inside; the button: picture and caption, no red.
for top in 30 78 126 174; do
  [ "$(count 4 4 172 $((top + 4)) 'r==1&&g==1&&b==1')" -eq 16 ] || fail "the field at $top is not white"
done
[ "$(count 105 41 88 232 'r==1&&g==0&&b==0')" -eq 0 ] || fail "red shows on the button"
[ "$(count 105 41 88 232 'r==1&&g==1&&b==1')" -gt 300 ] || fail "the button picture's white is missing"
[ "$(count 105 41 88 232 'r+g+b<0.7')" -gt 50 ] || fail "the button picture's ink or caption is missing"
# caption_contrasts SCHEME: where the caption lies on the picture's white (the
# middle of its line, under 成文), it shows as dark strokes or as strokes
# ringed in dark: both dark and light pixels there, not one colour.
caption_contrasts() {
  dark=$(count 45 18 120 252 'r+g+b<0.7')
  light=$(count 45 18 120 252 'r+g+b>2.3')
  [ "$dark" -gt 40 ] && [ "$light" -gt 200 ] ||
    fail "$1: the caption does not stand out from the picture ($dark dark, $light light pixels; see $shot)"
}
caption_contrasts "the standard colours"
say "96 DPI: client 300 x 285, grey, green labels, white fields, picture on the button"

# --- Real keys. Text1 has the focus at start; Esc there writes the defaults. ---
keys Escape
expect_golden "Esc in Text1 with the initial texts" 50_200_300_220
clear_files
keys Tab End BackSpace Escape   # Text2: 200 -> 20
expect_golden "Esc in Text2" 50_20_300_220
clear_files
keys Tab Escape                 # Command1
expect_golden "Esc on Command1" 50_20_300_220
clear_files
# The third Tab from Text1 lands in Text4 (Usin): 0 there gives zero widths.
keys Tab End BackSpace BackSpace BackSpace 0 Escape
expect_golden "Tab three times lands in Text4; Esc in Text4" 50_20_300_0
clear_files
keys BackSpace 2 2 0 Tab Home minus Escape   # Text4 back to 220; Text3: -300
expect_golden "Esc in Text3" 50_20_-300_220

# Enter does nothing, in any field or on the button.
clear_files
keys Return Tab Return Tab Return Tab Return Tab Return   # Text3, Text1, Text2, Command1, Text4
sleep 1
[ ! -e "$work/$hex" ] && [ ! -e "$work/$dec" ] || fail "Enter wrote files"
keys Escape
expect_golden "Esc after Enter" 50_20_-300_220
clear_files

# A click on the button.
xdotool mousemove --sync $((cx + 140)) $((cy + 245)) click 1 >/dev/null 2>&1
expect_golden "a click on Command1" 50_20_-300_220

# Frequency 0: the division-by-zero box, owned by the window; both files
# hold only their header. Enter closes it and the window carries on.
keys Tab Tab Tab End BackSpace BackSpace 0 Escape   # from Command1 (clicked) to Text1: 50 -> 0
error_box "frequency 0"
expect_files "frequency 0" "$runs/header-only.txt" "$runs/header-only.txt"
close_box "frequency 0"
keys BackSpace 5 0 Escape
expect_golden "Esc after the error box" 50_20_-300_220

# An overflow leaves the earlier files untouched.
keys End 7 6 8 Escape   # Text1: 50 -> 50768
error_box "overflow"
close_box "overflow"
expect_golden "overflow leaves the files" 50_20_-300_220

session_close
say "real keys: Esc in every field and on the button, Tab order, Enter, click, error boxes, exit code 0"

# --- In-process checks: window messages, tab items, rectangles, fonts. ---
in_process 96

# --- 144 DPI: laid out again from twips, not stretched. ---
session_set_dpi 144
open_at 144 450 428
keys Escape
expect_golden "Esc at 144 DPI" 50_200_300_220
# Text1 is still all selected as it opened (Esc left it so), and Tab selects
# all of Text2: typing replaces both texts.
clear_files
keys 1 0 Tab 3 9 Escape
expect_golden "typing into the selected Text1 and Text2" 10_39_300_220
session_close
in_process 144
say "144 DPI: client 450 x 428"

# --- High contrast: white button text on black faces; the caption still
# stands out where it lies on the picture's white. ---
session_set_dpi 96
session_high_contrast
open_at 96-high-contrast 300 285
caption_contrasts "high contrast"
session_close
say "high contrast: the caption stands out from the picture"
say "passed in $(($(date +%s) - started)) s; screenshots in $runs"
