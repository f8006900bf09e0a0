#!/bin/sh
# Redraws the icon and the button picture from draw_pictures.cpp.
# Needs g++, pkg-config and qt6-base-dev; writes into this folder.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
g++ -std=c++20 -O1 -fPIC -Wall -Wextra -o "$work/draw_pictures" "$here/draw_pictures.cpp" \
  $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/draw_pictures" "$here"
echo "Wrote tesmora-16.png, tesmora-32.png, tesmora.ico, command1.png and command1.bmp in $here"
