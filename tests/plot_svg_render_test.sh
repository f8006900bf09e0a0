#!/bin/sh
# The --plot image: well-formed XML, self-contained, and rendered by
# rsvg-convert without a single warning, for tables of every kind.
# Usage: plot_svg_render_test.sh TESMORA-TABLES
set -eu
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

fail() { echo "plot_svg_render_test: FAILED: $*" >&2; exit 1; }
for tool in xmllint rsvg-convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh test)"
done

# name, then the values: defaults, few pulses, negative, over-modulated,
# too many pulses to draw one by one, no pulses, all widths zero.
while read -r name values; do
  # shellcheck disable=SC2086
  "$program" --no-files --plot "$name.svg" $values || fail "$name: exit status $?"
  xmllint --noout --nonet "$name.svg" 2>"$name.xml.err" || fail "$name: not XML: $(cat "$name.xml.err")"
  # Nothing that runs or loads: no script, no event handler, no link out.
  if grep -Eiq '<script|<foreignObject|href=|[[:space:]]on[a-z]+=|url\(' "$name.svg"; then
    fail "$name: not self-contained"
  fi
  rsvg-convert "$name.svg" -o "$name.png" 2>"$name.rsvg.err" || fail "$name: rsvg-convert failed"
  [ ! -s "$name.rsvg.err" ] || fail "$name: rsvg-convert says: $(cat "$name.rsvg.err")"
  [ "$(head -c 8 "$name.png" | od -An -c | tr -d ' \n')" = '211PNG\r\n032\n' ] ||
    fail "$name: no PNG"
done <<'CASES'
defaults 50 200 300 220
three 50 3 300 220
negative 50 200 300 -220
overmodulated 50 20 100 220
many 1 32767 300 220
none 50 0 300 220
zero 50 20 300 0
nothing 0 0 0 0
CASES
# The bridges: every kind, few and many slots, over-modulated, edge-aligned.
while read -r name arguments; do
  # shellcheck disable=SC2086
  "$program" --plot "$name.svg" $arguments || fail "$name: exit status $?"
  xmllint --noout --nonet "$name.svg" 2>"$name.xml.err" || fail "$name: not XML: $(cat "$name.xml.err")"
  if grep -Eiq '<script|<foreignObject|href=|[[:space:]]on[a-z]+=|url\(' "$name.svg"; then
    fail "$name: not self-contained"
  fi
  rsvg-convert "$name.svg" -o "$name.png" 2>"$name.rsvg.err" || fail "$name: rsvg-convert failed"
  [ ! -s "$name.rsvg.err" ] || fail "$name: rsvg-convert says: $(cat "$name.rsvg.err")"
done <<'CASES'
bipolar --modulation bipolar --sampling natural 50 20 300 220
unipolar --modulation unipolar --alignment edge 50 200 300 220
three --modulation three-phase --reference min-max --sampling natural 50 201 300 170
three_few --modulation three-phase --reference dpwm1 50 3 300 170
three_many --modulation three-phase --sampling regular-asymmetric 1 32766 300 220
classic_edge --alignment edge 50 20 300 220
CASES
echo "plot_svg_render_test: 14 plots are XML and render"
