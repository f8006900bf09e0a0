#!/bin/sh
# Installs the Debian packages a task needs, only those that are missing.
# Usage: scripts/install-deps.sh run|test
set -eu

build="cmake ninja-build g++ pkg-config nlohmann-json3-dev"
window="qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev fonts-arphic-uming fonts-wqy-zenhei"
core_tests="libgtest-dev libbenchmark-dev clang libclang-rt-14-dev locales"
# The bridges' CSV is read back with Python's csv module.
modulation_tests="python3"
# The report's plot is checked as XML and rendered.
report_tests="librsvg2-bin libxml2-utils"
# The tool chains the firmware header is compiled with; the generated init
# and update run on emulated CPUs: Cortex-M under unicorn (for /usr/bin/python3),
# the ATmega328P under libsimavr.
firmware_tests="gcc-arm-none-eabi gcc-avr avr-libc sdcc python3-unicorn libsimavr-dev"
# libx11-dev: scripts/bench-wine.sh watches for the first window with Xlib.
window_tests="xvfb xauth imagemagick libx11-dev"
# The manual and the map of the code are checked by Python scripts.
docs_tests="python3"
# msitools reads the MSI's tables back, icoutils lists the .exe resources.
windows="g++-mingw-w64-x86-64-posix googletest wine wine64 xdotool openbox wixl msitools icoutils unzip"
# The browser page: built by Emscripten (its optimizer needs node-acorn),
# tested under Node and in headless Chromium; fmt gives the module its
# shortest numbers, which Emscripten's libc++ cannot write fast; nodejs's
# npm brings axe-core for the page's contrast (scripts/web-test.sh installs it).
# firefox-esr with python3-websocket: one smoke run over Firefox's WebDriver BiDi.
web_tests="emscripten libfmt-dev node-acorn nodejs chromium chromium-driver python3-selenium firefox-esr python3-websocket"
package="lintian desktop-file-utils dpkg-dev man-db groff-base libglib2.0-bin"

case "${1:-test}" in
  run) wanted="$build $window" ;;
  test) wanted="$build $window $core_tests $modulation_tests $report_tests $firmware_tests $window_tests $docs_tests $windows $web_tests $package" ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=""
for package in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
[ -z "$missing" ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "Not a Debian system: install these (or your system's equivalents) by hand:$missing" >&2
  exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1; then
  sudo="sudo"
else
  echo "Missing packages and no sudo: as root, run apt-get install$missing" >&2
  exit 1
fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
# Another apt or an unattended upgrade may hold the package lock: wait for
# it up to ten minutes rather than fail at once. apt-get update does not wait
# for the lock of the package lists: it is tried again while another apt
# holds that one, for as long.
wait_lock="-o DPkg::Lock::Timeout=600"
waited=0
# shellcheck disable=SC2086
while ! $sudo apt-get $wait_lock update -q 2>"${TMPDIR:-/tmp}/install-deps.$$"; do
  if ! grep -q "Could not get lock" "${TMPDIR:-/tmp}/install-deps.$$" || [ "$waited" -ge 600 ]; then
    cat "${TMPDIR:-/tmp}/install-deps.$$" >&2
    rm -f "${TMPDIR:-/tmp}/install-deps.$$"
    exit 1
  fi
  [ "$waited" -eq 0 ] && echo "Another apt holds the package lists; waiting for it" >&2
  sleep 5
  waited=$((waited + 5))
done
cat "${TMPDIR:-/tmp}/install-deps.$$" >&2
rm -f "${TMPDIR:-/tmp}/install-deps.$$"
# shellcheck disable=SC2086
$sudo apt-get $wait_lock install -y -q --no-install-recommends $missing
