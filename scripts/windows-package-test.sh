#!/bin/sh
# Checks the Windows packages under Wine, headless: the zip's contents, and
# that the MSI installs both programs into Program Files\Tesmora with a
# Start-menu shortcut that starts in Documents, that a newer MSI replaces an
# older one, and that uninstalling leaves nothing behind. Called by
# windows-test.sh. Usage: scripts/windows-package-test.sh [build dir]
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-win}"
case "$build" in /*) ;; *) build="$(pwd)/$build" ;; esac
unset DISPLAY WAYLAND_DISPLAY

session_name=windows-package-test
. "$root/scripts/wine-session.sh"
fail() { session_fail "$*"; }
say() { echo "windows-package-test: $*"; }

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

# --- The zip: both programs and README.txt in one folder. ---
top="tesmora-$version-win64"
listing=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
[ "$listing" = "$top/ $top/README.txt $top/tesmora-tables.exe $top/tesmora.exe $top/tesmora.html " ] ||
  fail "the zip holds: $listing"
unzip -q "$zip" -d "$work/zip"
head -n 1 "$work/zip/$top/README.txt" | grep -qF "Tesmora $version for Windows" || fail "README.txt has no title line"
[ "$(grep -c "$(printf '\r')\$" "$work/zip/$top/README.txt")" -eq "$(wc -l <"$work/zip/$top/README.txt")" ] ||
  fail "README.txt does not end its lines with CR LF"

session_start
defaults_from "$work/zip/$top/tesmora-tables.exe" zip

# --- The MSI. ---
program_files="$WINEPREFIX/drive_c/Program Files/Tesmora"
timeout 120 "$wine" msiexec /i "$msi" /qn || fail "msiexec /i failed"
for exe in tesmora.exe tesmora-tables.exe; do
  [ -f "$program_files/$exe" ] || fail "the MSI did not install $exe into Program Files\\Tesmora"
  cmp -s "$program_files/$exe" "$work/zip/$top/$exe" || fail "the MSI's $exe differs from the zip's"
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

# A newer version, from the same source with the next version number,
# replaces this one: one entry in the list of programs, the newer one.
newer="$session_dir/newer"
mkdir -p "$newer"
cp "$build/packaging/windows/msi/"* "$newer/"
next=$(echo "$version" | awk -F. '{ print $1 "." $2 "." $3 + 1 }')  # Windows Installer ignores a fourth part
sed "s/Version=\"$version\"/Version=\"$next\"/" "$build/packaging/windows/tesmora.wxs" >"$newer/tesmora.wxs"
(cd "$newer" && wixl -a x64 -o newer.msi tesmora.wxs 2>/dev/null) || fail "wixl cannot build the newer MSI"
timeout 120 "$wine" msiexec /i "$newer/newer.msi" /qn || fail "msiexec /i of the newer MSI failed"
entries=$("$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
  tr -d '\r' | grep -c 'DisplayName.*Tesmora' || true)
[ "$entries" -eq 1 ] || fail "after the upgrade $entries programs are named Tesmora"
"$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
  grep -q "DisplayVersion.*$next" || fail "the newer version did not replace the older"
[ -f "$program_files/tesmora.exe" ] || fail "the upgrade removed tesmora.exe"

# Uninstalling removes the files, the folder and the shortcut.
timeout 120 "$wine" msiexec /x "$newer/newer.msi" /qn || fail "msiexec /x failed"
[ ! -e "$program_files" ] || fail "Program Files\\Tesmora is still there: $(ls -A "$program_files")"
[ -z "$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -iname 'tesmora*')" ] || fail "the shortcut is still there"
say "zip and MSI: install, shortcut in Documents, upgrade, uninstall"
