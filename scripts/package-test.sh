#!/bin/sh
# Checks what a user installs: `cmake --install` into a temporary prefix, the
# desktop entry, the manual pages, and the Debian package made by cpack, with
# the installed and the unpacked tesmora-tables run against the golden files.
# Usage: scripts/package-test.sh [BUILD_DIR]   (default: build/, as ./test leaves it)
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
golden="$root/tests/golden/50_200_300_220"
hex_name="SPWM脉宽数组表16进制.txt"
dec_name="SPWM脉宽数组表10进制.txt"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM

fail() { echo "package-test: FAIL: $*" >&2; exit 1; }
step() { echo "package-test: $*"; }

# Runs a tesmora-tables with no arguments in a fresh directory: it must write
# exactly the two files, with the bytes of the defaults.
check_default_run() { # program label
  work="$tmp/run-$2"
  mkdir "$work"
  (cd "$work" && "$1") || fail "$2 tesmora-tables exited with $?"
  cmp "$golden.hex.txt" "$work/$hex_name" || fail "$2: hexadecimal file differs from $golden.hex.txt"
  cmp "$golden.dec.txt" "$work/$dec_name" || fail "$2: decimal file differs from $golden.dec.txt"
  [ "$(ls -A "$work" | wc -l)" -eq 2 ] || fail "$2: wrote more than the two files: $(ls -A "$work")"
}

cmake --build "$build" >/dev/null
# The packages carry the browser page, built apart with Emscripten.
"$root/scripts/build-web.sh" >/dev/null
version="$(sed -n 's/^project(Tesmora VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
[ -n "$version" ] || fail "no version in the top-level CMakeLists.txt"
window=no
grep -q '^TESMORA_WINDOW:BOOL=ON$' "$build/CMakeCache.txt" && window=yes

# What the program uses, and nothing else (relative to the prefix).
{
  echo bin/tesmora-tables
  echo share/man/man1/tesmora-tables.1
  # A static tesmora-tables comes with a note for lintian.
  readelf -d "$build/bin/tesmora-tables" | grep -q '(NEEDED)' || echo share/lintian/overrides/tesmora
  echo share/tesmora/tesmora.html
  echo share/applications/tesmora-page.desktop
  echo share/icons/hicolor/16x16/apps/tesmora.png
  echo share/icons/hicolor/32x32/apps/tesmora.png
  if [ "$window" = yes ]; then
    echo bin/tesmora
    echo share/applications/tesmora.desktop
    echo share/man/man1/tesmora.1
  fi
} | LC_ALL=C sort >"$tmp/expected"

# --- cmake --install ------------------------------------------------------
prefix="$tmp/prefix"
step "cmake --install $build --prefix $prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
(cd "$prefix" && find . -mindepth 1 ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$tmp/installed"
diff -u "$tmp/expected" "$tmp/installed" || fail "installed files are not the expected ones"
for program in "$prefix"/bin/*; do
  [ -x "$program" ] || fail "$program is not executable"
done
echo "installed files:"
sed 's|^|  |' "$tmp/installed"

shown="$("$prefix/bin/tesmora-tables" --version)"
[ "$shown" = "tesmora-tables $version" ] || fail "--version prints '$shown', the project is $version"
check_default_run "$prefix/bin/tesmora-tables" installed
step "installed tesmora-tables writes the golden bytes"

# --- desktop entry ------------------------------------------------------
if [ "$window" = yes ]; then
  desktop="$prefix/share/applications/tesmora.desktop"
  if ! desktop-file-validate "$desktop" >"$tmp/validate" 2>&1 || [ -s "$tmp/validate" ]; then
    cat "$tmp/validate" >&2
    fail "desktop-file-validate complains about tesmora.desktop"
  fi
  step "desktop-file-validate: clean"

  # Launch the entry as a desktop would (gio), from some other directory,
  # with a stand-in tesmora that records where it was started.
  mkdir "$tmp/home" "$tmp/fake-bin" "$tmp/elsewhere"
  printf '#!/bin/sh\npwd -P >"$HOME/started-in"\n' >"$tmp/fake-bin/tesmora"
  chmod +x "$tmp/fake-bin/tesmora"
  (cd "$tmp/elsewhere" &&
    env -i PATH="$tmp/fake-bin:/usr/bin:/bin" HOME="$tmp/home" gio launch "$desktop") ||
    fail "gio launch failed on tesmora.desktop"
  waited=0
  while [ ! -s "$tmp/home/started-in" ] && [ "$waited" -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  [ "$(cat "$tmp/home/started-in" 2>/dev/null)" = "$(cd "$tmp/home" && pwd -P)" ] ||
    fail "the desktop entry did not start tesmora in the home directory"
  step "the desktop entry starts tesmora in the home directory"
fi

# --- the page and its menu entry -------------------------------------------
cmp "$root/build-web/tesmora.html" "$prefix/share/tesmora/tesmora.html" ||
  fail "the installed page is not build-web/tesmora.html"
page_entry="$prefix/share/applications/tesmora-page.desktop"
if ! desktop-file-validate "$page_entry" >"$tmp/validate-page" 2>&1 || [ -s "$tmp/validate-page" ]; then
  cat "$tmp/validate-page" >&2
  fail "desktop-file-validate complains about tesmora-page.desktop"
fi
# Launched as a desktop would, with a stand-in xdg-open that records what
# it was asked to open.
mkdir "$tmp/home-page" "$tmp/fake-open"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >"$HOME/opened"\n' >"$tmp/fake-open/xdg-open"
chmod +x "$tmp/fake-open/xdg-open"
env -i PATH="$tmp/fake-open:/usr/bin:/bin" HOME="$tmp/home-page" gio launch "$page_entry" ||
  fail "gio launch failed on tesmora-page.desktop"
waited=0
while [ ! -s "$tmp/home-page/opened" ] && [ "$waited" -lt 100 ]; do
  sleep 0.1
  waited=$((waited + 1))
done
[ "$(cat "$tmp/home-page/opened" 2>/dev/null)" = "$prefix/share/tesmora/tesmora.html" ] ||
  fail "the page's menu entry did not open $prefix/share/tesmora/tesmora.html: $(cat "$tmp/home-page/opened" 2>/dev/null)"
step "the page's menu entry opens the page under the install's prefix in the default browser"

# --- manual pages (as lintian checks them) ------------------------------
for page in "$prefix"/share/man/man1/*.1; do
  warnings="$(cd "$prefix/share/man" &&
    env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 MANROFFSEQ= MANWIDTH=80 \
      man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)" ||
    fail "man cannot render $page"
  [ -z "$warnings" ] || { echo "$warnings" >&2; fail "warnings from man for $page"; }
  lexgrog "$page" >/dev/null || fail "no whatis entry in $page"
done
step "manual pages render without warnings"

# --- Debian package -------------------------------------------------------
step "cpack -G DEB"
if ! (cd "$build" && cpack -G DEB -B "$tmp/cpack") >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log" >&2
  fail "cpack failed"
fi
set -- "$tmp"/cpack/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single .deb: $*"
deb="$1"
echo "package: $(basename "$deb")"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
depends="$(dpkg-deb -f "$deb" Depends)"
# tesmora-tables is normally static (cli/CMakeLists.txt says why) and
# needs no library package; linked dynamically, it needs the C and C++
# runtimes, and the window needs them anyway.
needed="xdg-utils"
readelf -d "$build/bin/tesmora-tables" | grep -q '(NEEDED)' && needed="$needed libc6 libstdc++6"
[ "$window" = yes ] && needed="$needed libc6 libstdc++6 libqt6widgets6 qt6-qpa-plugins qt6-translations-l10n fonts-arphic-uming fonts-wqy-zenhei"
for package in $needed; do
  printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$package\( \|$\)" ||
    fail "Depends lacks $package: $depends"
done

echo "lintian:"
status=0
lintian --fail-on error --display-info "$deb" >"$tmp/lintian" 2>&1 || status=$?
grep -v '^running with root privileges is not recommended!$' "$tmp/lintian" | sed 's|^|  |'
[ "$status" -eq 0 ] || fail "lintian reports errors"
# Information tags too: the programs are built hardened and stripped as
# Debian's own packages are.
if grep -E 'hardening-no-|binary-has-unneeded-section' "$tmp/lintian" >&2; then
  fail "lintian: the programs are not hardened or stripped as Debian's are"
fi

# The copyright file is machine-readable, and its licence is LICENSE word for word.
copyright="$root/packaging/copyright"
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "packaging/copyright is not in the machine-readable format"
grep -q "^Copyright: $(sed -n 's/^Copyright (c) //p' "$root/LICENSE")\$" "$copyright" ||
  fail "packaging/copyright does not name the holder in LICENSE"
sed -n '/^License: Expat$/,/^$/{/^License:/d;s/^ //;s/^\.$//;p}' "$copyright" | sed -n '/./,$p' >"$tmp/licence-text"
sed -n '/^Permission/,$p' "$root/LICENSE" | diff -u - "$tmp/licence-text" ||
  fail "the licence in packaging/copyright is not the one in LICENSE"
step "packaging/copyright: machine-readable, MIT (Expat) as in LICENSE"

echo "dpkg-deb -c:"
dpkg-deb -c "$deb" | tee "$tmp/contents" | sed 's|^|  |'
awk '$2 != "root/root" { print "owner:", $0; bad = 1 }
     /^d/ && $1 != "drwxr-xr-x" { print "mode:", $0; bad = 1 }
     /^-/ && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x" { print "mode:", $0; bad = 1 }
     END { exit bad }' "$tmp/contents" >&2 || fail "wrong owner or mode in the package"

unpacked="$tmp/unpacked"
dpkg-deb -x "$deb" "$unpacked"
sed -e 's|^|usr/|' -e 's|/man1/\(.*\)\.1$|/man1/\1.1.gz|' "$tmp/expected" >"$tmp/expected-deb"
printf '%s\n' usr/share/doc/tesmora/changelog.gz usr/share/doc/tesmora/copyright >>"$tmp/expected-deb"
LC_ALL=C sort -o "$tmp/expected-deb" "$tmp/expected-deb"
(cd "$unpacked" && find . -mindepth 1 ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$tmp/unpacked-files"
diff -u "$tmp/expected-deb" "$tmp/unpacked-files" || fail "packaged files are not the expected ones"
cmp "$root/build-web/tesmora.html" "$unpacked/usr/share/tesmora/tesmora.html" ||
  fail "the packaged page is not build-web/tesmora.html"
grep -qx 'Exec=xdg-open "/usr/share/tesmora/tesmora.html"' "$unpacked/usr/share/applications/tesmora-page.desktop" ||
  fail "the packaged menu entry does not open /usr/share/tesmora/tesmora.html"
check_default_run "$unpacked/usr/bin/tesmora-tables" unpacked
step "unpacked tesmora-tables writes the golden bytes"

# The hardening as the ELF headers show it: position independent,
# relocations resolved at start and then made read-only. A static
# tesmora-tables without position independence (cli/CMakeLists.txt says
# why) has no dynamic section, so nothing to bind lazily, and keeps RELRO.
for program in "$unpacked"/usr/bin/*; do
  readelf -l "$program" | grep -q GNU_RELRO || fail "$program has no RELRO segment"
  if [ "$(basename "$program")" = tesmora-tables ] && readelf -h "$program" | grep -q 'Type: *EXEC'; then
    readelf -d "$program" | grep -q 'There is no dynamic section' || fail "$program is neither PIE nor static"
    echo "  tesmora-tables: static, RELRO, no dynamic section"
    continue
  fi
  readelf -h "$program" | grep -q 'Type: *DYN' || fail "$program is not position independent"
  readelf -d "$program" | grep -q 'BIND_NOW' || fail "$program does not bind at start (BIND_NOW)"
  echo "  $(basename "$program"): PIE, RELRO, BIND_NOW$(readelf -d "$program" | grep -q '(NEEDED)' || echo ', static')"
done
step "the programs are hardened"
step "all checks passed"
