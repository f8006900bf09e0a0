#!/bin/sh
# Checks the Windows packages under Wine, headless: the zip's contents, and
# that the MSI installs both programs and the licence into Program
# Files\Tesmora with a Start-menu shortcut that starts in Documents, that a
# rebuild of the same version and a newer MSI each replace the installed
# one, that an older one does not go over a newer, and that uninstalling
# leaves nothing behind. Called by windows-test.sh. Usage: scripts/windows-package-test.sh [build dir]
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-win}"
case "$build" in /*) ;; *) build="$(pwd)/$build" ;; esac
unset DISPLAY WAYLAND_DISPLAY

session_name=windows-package-test
. "$root/scripts/wine-session.sh"
fail() { session_fail "$*"; }
say() { echo "windows-package-test: $*"; }

# msi ARGS...: msiexec ARGS /qn, and then the wait for every Wine process
# of the prefix to end: msiexec returns before the installer service has
# let go of the install, and the next msiexec would then be refused as
# another installation in progress. Fails with msiexec's status.
msi() {
  msi_status=0
  timeout 300 "$wine" msiexec "$@" /qn || msi_status=$?
  timeout 300 "$wineserver" -w || fail "Wine's processes still run 300 s after msiexec $*"
  return "$msi_status"
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
msi="$build/tesmora-$version-x64.msi"
zip="$build/tesmora-$version-win64.zip"
golden="$root/tests/golden"
hex="SPWM脉宽数组表16进制.txt"
dec="SPWM脉宽数组表10进制.txt"
[ -f "$msi" ] || fail "$msi is not built"
[ -f "$zip" ] || fail "$zip is not built"
work="$session_dir/work"
mkdir -p "$work"

# defaults_from EXE CASE: EXE writes the golden defaults into a new folder.
defaults_from() {
  mkdir -p "$work/$2"
  (cd "$work/$2" && timeout 60 "$wine" "$1" >/dev/null 2>&1) || fail "$2: $1 failed"
  cmp -s "$work/$2/$hex" "$golden/50_200_300_220.hex.txt" &&
    cmp -s "$work/$2/$dec" "$golden/50_200_300_220.dec.txt" || fail "$2: not the golden defaults"
}

# crlf_text FILE: every line of FILE ends with CR LF.
crlf_text() {
  [ -s "$1" ] && [ "$(grep -c "$(printf '\r')\$" "$1")" -eq "$(wc -l <"$1")" ] &&
    [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" = '\r\n' ]
}

# --- The zip: both programs, README.txt, LICENSE.txt and the page in one folder. ---
top="tesmora-$version-win64"
listing=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
[ "$listing" = "$top/ $top/LICENSE.txt $top/README.txt $top/tesmora-tables.exe $top/tesmora.exe $top/tesmora.html " ] ||
  fail "the zip holds: $listing"
unzip -q "$zip" -d "$work/zip"
head -n 1 "$work/zip/$top/README.txt" | grep -qF "Tesmora $version for Windows" || fail "README.txt has no title line"
crlf_text "$work/zip/$top/README.txt" || fail "README.txt does not end its lines with CR LF"
# The licence, word for word, with Windows line ends.
crlf_text "$work/zip/$top/LICENSE.txt" || fail "LICENSE.txt does not end its lines with CR LF"
tr -d '\r' <"$work/zip/$top/LICENSE.txt" | cmp -s - "$root/LICENSE" || fail "LICENSE.txt is not the LICENSE"

session_start
defaults_from "$work/zip/$top/tesmora-tables.exe" zip

# --- The MSI. ---
program_files="$WINEPREFIX/drive_c/Program Files/Tesmora"
msi /i "$msi" || fail "msiexec /i failed (status $msi_status)"
for file in tesmora.exe tesmora-tables.exe LICENSE.txt; do
  [ -f "$program_files/$file" ] || fail "the MSI did not install $file into Program Files\\Tesmora"
  cmp -s "$program_files/$file" "$work/zip/$top/$file" || fail "the MSI's $file differs from the zip's"
done
defaults_from "$program_files/tesmora-tables.exe" msi

shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Tesmora.lnk')
[ -n "$shortcut" ] || fail "no Start-menu shortcut Tesmora"
documents=$("$wine" cmd /c echo %USERPROFILE% | tr -d '\r')'\Documents'
# A shell link holds its target, working directory and icon as UTF-16 strings.
strings=$(x86_64-w64-mingw32-strings -el "$shortcut")
printf "%s\n" "$strings" | grep -qx 'tesmora.exe' || fail "the shortcut does not start tesmora.exe: $strings"
printf "%s\n" "$strings" | grep -qixF "$documents\\" || printf "%s\n" "$strings" | grep -qixF "$documents" ||
  fail "the shortcut does not start in $documents: $strings"
printf "%s\n" "$strings" | grep -qi 'tesmora\.ico$' || fail "the shortcut has no icon: $strings"
cmp -s "$program_files/tesmora.html" "$root/build-web/tesmora.html" &&
  cmp -s "$work/zip/$top/tesmora.html" "$root/build-web/tesmora.html" ||
  fail "the MSI's or the zip's tesmora.html is not build-web/tesmora.html"
page_shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Tesmora (browser).lnk')
[ -n "$page_shortcut" ] || fail "no Start-menu shortcut Tesmora (browser)"
x86_64-w64-mingw32-strings -el "$page_shortcut" | grep -qx 'tesmora.html' ||
  fail "the shortcut Tesmora (browser) does not open tesmora.html"

# rebuild_msi NAME VERSION: the MSI built again from the same source, as
# VERSION, into $session_dir/NAME/NAME.msi; each build is a new product.
rebuild_msi() {
  mkdir -p "$session_dir/$1"
  cp "$build/packaging/windows/msi/"* "$session_dir/$1/"
  sed "s/\"$version\"/\"$2\"/g" "$build/packaging/windows/tesmora.wxs" >"$session_dir/$1/tesmora.wxs"
  (cd "$session_dir/$1" && wixl -a x64 -o "$1.msi" tesmora.wxs 2>/dev/null) || fail "wixl cannot build $1.msi"
}

# installed: the entries named Tesmora in the list of installed programs,
# one "PRODUCTCODE VERSION" line each.
installed() {
  "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
    awk '/^HKEY/ { key = $0; sub(/.*\\/, "", key); name = ""; shown = "" }
         $1 == "DisplayName" && $3 == "Tesmora" { name = 1 }
         $1 == "DisplayVersion" { shown = $3 }
         /^$/ && name { print key, shown; name = "" }
         END { if (name) print key, shown }'
}

# product_code MSI: the product code an MSI installs under.
product_code() { msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p'; }

[ "$(installed | wc -l)" -eq 1 ] || fail "after the first install: $(installed)"

# The same version built again (a new product code) replaces the installed
# one instead of going in beside it.
rebuild_msi rebuilt "$version"
[ "$(product_code "$session_dir/rebuilt/rebuilt.msi")" != "$(product_code "$msi")" ] ||
  fail "the rebuilt MSI has the first one's product code"
msi /i "$session_dir/rebuilt/rebuilt.msi" || fail "msiexec /i of the rebuilt MSI failed (status $msi_status)"
[ "$(installed)" = "$(product_code "$session_dir/rebuilt/rebuilt.msi") $version" ] ||
  fail "after installing a rebuild of $version the programs list holds: $(installed)"
[ -f "$program_files/tesmora.exe" ] || fail "the rebuild's install removed tesmora.exe"
defaults_from "$program_files/tesmora-tables.exe" rebuilt

# A newer version, from the same source with the next version number,
# replaces this one: one entry in the list of programs, the newer one.
next=$(echo "$version" | awk -F. '{ print $1 "." $2 "." $3 + 1 }')  # Windows Installer ignores a fourth part
rebuild_msi newer "$next"
msi /i "$session_dir/newer/newer.msi" || fail "msiexec /i of the newer MSI failed (status $msi_status)"
[ "$(installed)" = "$(product_code "$session_dir/newer/newer.msi") $next" ] ||
  fail "after the upgrade the programs list holds: $(installed)"
[ -f "$program_files/tesmora.exe" ] || fail "the upgrade removed tesmora.exe"

# The older MSI does not go over the newer one: it fails and leaves it.
status=0
msi /i "$msi" || status=$?
[ "$status" -ne 0 ] || fail "the older MSI installed over the newer one"
[ "$(installed)" = "$(product_code "$session_dir/newer/newer.msi") $next" ] ||
  fail "after the refused downgrade the programs list holds: $(installed)"
[ -f "$program_files/tesmora.exe" ] || fail "the refused downgrade removed tesmora.exe"

# Uninstalling removes the files, the folder and the shortcut.
msi /x "$session_dir/newer/newer.msi" || fail "msiexec /x failed (status $msi_status)"
[ -z "$(installed)" ] || fail "after uninstalling the programs list holds: $(installed)"
[ ! -e "$program_files" ] || fail "Program Files\\Tesmora is still there: $(ls -A "$program_files")"
[ -z "$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -iname 'tesmora*')" ] || fail "the shortcut is still there"
say "zip and MSI: licence, install, shortcut in Documents, same-version rebuild, upgrade, no downgrade, uninstall"
