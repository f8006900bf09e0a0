#!/bin/sh
# Cross-builds the core, tesmora-tables.exe, the window tesmora.exe and the
# Windows packages (MinGW-w64, static) into build-win/ and tests them under
# Wine: the core's unit tests and tesmora-tables.exe's files, file names,
# exit codes and messages headless; then the window on a virtual display
# (windows-window-test.sh) and the MSI and zip (windows-package-test.sh).
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-win"
started=$(date +%s)

say() { echo "windows-test: $*"; }
fail() { echo "windows-test: FAILED: $*" >&2; exit 1; }

wine=$(command -v wine || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
[ -n "$wine" ] || fail "Wine is not installed (scripts/install-deps.sh test installs it)"
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# A private prefix, no display, no prompts for Mono or Gecko. Wine maps Unix
# file names and arguments through the locale's character set: make it UTF-8.
export WINEPREFIX="$build/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT

# One server for the whole step, so each program starts quickly (status 2:
# this prefix's server already runs), then a prefix and a first program.
start_wine() {
  { "$wineserver" -p || [ $? -eq 2 ]; } &&
    timeout 300 "$wine" wineboot --init &&
    timeout 60 "$wine" cmd.exe /c echo wine-ok | grep -q wine-ok
}
if ! start_wine >"$build/wineboot.log" 2>&1; then
  echo "windows-test: FAILED: Wine cannot start on this machine (see $build/wineboot.log)" >&2
  exit 1
fi
booted=$(date +%s)

# The toolchain only takes effect on a fresh cache; never reuse a native one.
toolchain=""
if ! grep -q 'mingw-w64-x86_64.cmake' "$build/CMakeCache.txt" 2>/dev/null; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  toolchain="-DCMAKE_TOOLCHAIN_FILE=$root/cmake/mingw-w64-x86_64.cmake"
fi
cmake -S "$root" -B "$build" -G Ninja $toolchain -DTESMORA_WERROR=ON -DTESMORA_WINDOW=ON \
  -DTESMORA_TESTS=ON -DTESMORA_BENCHMARKS=OFF -DTESMORA_FUZZ=OFF >/dev/null
cmake --build "$build"
# The packages carry the browser page, built apart with Emscripten.
"$root/scripts/build-web.sh" >/dev/null
cmake --build "$build" --target windows-packages
built=$(date +%s)

# Statically linked: the programs need no DLL but those that come with
# Windows (no MinGW runtime, no C++ library of ours).
for program in tesmora.exe tesmora-tables.exe; do
  imports=$(x86_64-w64-mingw32-objdump -p "$build/bin/$program" | sed -n 's/.*DLL Name: //p')
  [ -n "$imports" ] || fail "objdump lists no DLLs for $program"
  for dll in $imports; do
    case "$(echo "$dll" | tr '[:upper:]' '[:lower:]')" in
      kernel32.dll | user32.dll | gdi32.dll | comctl32.dll | msimg32.dll | uxtheme.dll | msvcrt.dll | \
        advapi32.dll | shell32.dll | ole32.dll) ;;
      *) fail "$program needs $dll, which does not come with Windows" ;;
    esac
  done
done

# Both programs carry a version resource (with the licence's copyright line)
# and a manifest, as shipped (stripped). tesmora-tables.exe's manifest asks
# for long paths and the UTF-8 code page; its file names go through the wide
# API whatever the code page, which the runs below check name by name.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
copyright=$(grep -m 1 '^Copyright ' "$root/LICENSE")
for program in tesmora.exe tesmora-tables.exe; do
  staged="$build/packaging/windows/stage/$program"
  resources=$(wrestool -l "$staged")
  for type in 16 24; do
    printf '%s\n' "$resources" | grep -q -- "--type=$type " || fail "$program has no resource of type $type: $resources"
  done
  # The version's strings are UTF-16: each name, then its value.
  strings=$(wrestool -x --raw --type=16 "$staged" | x86_64-w64-mingw32-strings -el)
  for pair in "LegalCopyright=$copyright" "OriginalFilename=$program" "FileVersion=$version" \
    "ProductVersion=$version" "ProductName=Tesmora"; do
    value=$(printf '%s\n' "$strings" | awk -v name="${pair%%=*}" 'found { print; exit } $0 == name { found = 1 }')
    [ "$value" = "${pair#*=}" ] || fail "$program: ${pair%%=*} is \"$value\", not \"${pair#*=}\""
  done
  wrestool -x --raw --type=24 "$staged" >"$build/$program.manifest"
  xmllint --noout "$build/$program.manifest" || fail "$program: the manifest is not well-formed XML"
  grep -q '>true</longPathAware>' "$build/$program.manifest" || fail "$program: the manifest allows no long paths"
done
grep -q '>UTF-8</activeCodePage>' "$build/tesmora-tables.exe.manifest" ||
  fail "tesmora-tables.exe: the manifest does not ask for the UTF-8 code page"

# The core's unit tests, each run through Wine (the toolchain's emulator).
# On a loaded machine Wine now and then fails to start a program at all (the
# test "fails" in a few ms without running); one more try tells that apart
# from a real failure, which fails again.
ctest --test-dir "$build" -L core --output-on-failure -j "$(nproc)" --repeat until-pass:2

exe="$build/bin/tesmora-tables.exe"
golden="$root/tests/golden"
runs="$build/wine-runs"
hex="SPWM脉宽数组表16进制.txt"
dec="SPWM脉宽数组表10进制.txt"
header="$runs/header-only.txt"
rm -rf "$runs"
mkdir -p "$runs"
printf 'SPWMTABLE[]={\r\n' >"$header"

# run_case NAME EXIT [ARGUMENTS...]: runs the program in $runs/NAME and checks
# its exit status; stdout and stderr go to $runs/NAME.out and .err.
run_case() {
  name=$1 expected=$2
  shift 2
  mkdir -p "$runs/$name"
  status=0
  (cd "$runs/$name" && timeout 60 "$wine" "$exe" "$@" >"$runs/$name.out" 2>"$runs/$name.err") ||
    status=$?
  [ "$status" -eq "$expected" ] ||
    fail "$name: exit status $status, expected $expected: $(cat "$runs/$name.err")"
}

# check_files NAME DIR HEX DEC: DIR holds exactly the two table files, under
# their UTF-8 names, with the bytes of HEX and DEC.
check_files() {
  listing=$(find "$2" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort)
  [ "$listing" = "$(printf '%s\n%s' "$dec" "$hex")" ] ||
    fail "$1: the directory holds [$listing], not the two table files"
  cmp -s "$2/$hex" "$3" || fail "$1: $hex differs from $(basename "$3")"
  cmp -s "$2/$dec" "$4" || fail "$1: $dec differs from $(basename "$4")"
}

# check_stderr NAME TEXT: the one error line, as UTF-8, names the error.
check_stderr() {
  grep -qF "tesmora-tables: $2" "$runs/$1.err" ||
    fail "$1: stderr lacks \"$2\": $(cat "$runs/$1.err")"
}

run_case defaults 0
check_files defaults "$runs/defaults" "$golden/50_200_300_220.hex.txt" "$golden/50_200_300_220.dec.txt"

for values in "50 3 300 220" "50 200 300 -220" "50 20 300 220"; do
  case_name=$(echo "$values" | tr ' ' _)
  # shellcheck disable=SC2086
  run_case "$case_name" 0 $values
  check_files "$case_name" "$runs/$case_name" "$golden/$case_name.hex.txt" "$golden/$case_name.dec.txt"
done

# A width too large for 16 bits: both files stop after the header.
run_case overflow-width 1 1 1 1 1
check_files overflow-width "$runs/overflow-width" "$header" "$header"
check_stderr overflow-width "溢出"

# An input too large for 16 bits: the files of an earlier run stay as they were.
mkdir -p "$runs/overflow-input"
cp "$golden/50_3_300_220.hex.txt" "$runs/overflow-input/$hex"
cp "$golden/50_3_300_220.dec.txt" "$runs/overflow-input/$dec"
run_case overflow-input 1 50 32768 300 220
check_files overflow-input "$runs/overflow-input" "$golden/50_3_300_220.hex.txt" "$golden/50_3_300_220.dec.txt"
check_stderr overflow-input "溢出"

run_case division-by-zero 1 0 200 300 220
check_files division-by-zero "$runs/division-by-zero" "$header" "$header"
check_stderr division-by-zero "除数为零"

# -C with a Chinese directory name: it has to survive as a wide argument.
mkdir -p "$runs/chinese-directory/输出目录"
run_case chinese-directory 0 -C 输出目录 50 3 300 220
check_files chinese-directory "$runs/chinese-directory/输出目录" \
  "$golden/50_3_300_220.hex.txt" "$golden/50_3_300_220.dec.txt"
[ "$(ls -A "$runs/chinese-directory")" = "输出目录" ] ||
  fail "chinese-directory: files written outside 输出目录"

# The documented example from a command prompt, -C "%USERPROFILE%\Documents",
# for a profile whose path has a space: quoted, it stays one argument;
# unquoted, it falls apart into two and the run is refused.
# at_prompt ARGUMENTS: tesmora-tables.exe ARGUMENTS as cmd.exe reads them,
# in $runs/profile-space with USERPROFILE set to "My Profile" there; sets
# status.
mkdir -p "$runs/profile-space/My Profile/Documents"
at_prompt() {
  printf '@echo off\r\nset "USERPROFILE=%%CD%%\\My Profile"\r\n"%s" %s\r\nexit /b %%errorlevel%%\r\n' \
    "$("$wine" winepath -w "$exe" | tr -d '\r')" "$1" >"$runs/profile-space.cmd"
  status=0
  (cd "$runs/profile-space" &&
    timeout 60 "$wine" cmd /c "$("$wine" winepath -w "$runs/profile-space.cmd" | tr -d '\r')" \
      >"$runs/profile-space.out" 2>&1) || status=$?
}
at_prompt '-C "%USERPROFILE%\Documents" 50 3 300 220'
[ "$status" -eq 0 ] || fail "profile-space: exit status $status: $(cat "$runs/profile-space.out")"
check_files profile-space "$runs/profile-space/My Profile/Documents" \
  "$golden/50_3_300_220.hex.txt" "$golden/50_3_300_220.dec.txt"
at_prompt '-C %USERPROFILE%\Documents 50 3 300 220'
[ "$status" -eq 2 ] || fail "profile-space: unquoted, the run ended with $status, not the usage error 2"

# Runs started together into one directory wait for each other: every one
# works, and both files end as the output of one of them.
mkdir -p "$runs/parallel"
pids=""
for k in 1 2 3 4 5 6 7 8; do
  case $((k % 4)) in
    0) values="50 200 300 220" ;; 1) values="50 3 300 220" ;;
    2) values="50 200 300 -220" ;; 3) values="50 20 300 220" ;;
  esac
  # shellcheck disable=SC2086
  (cd "$runs/parallel" && timeout 120 "$wine" "$exe" $values >"$runs/parallel-$k.err" 2>&1) &
  pids="$pids $!"
done
for pid in $pids; do
  wait "$pid" || fail "parallel: a run failed: $(cat "$runs"/parallel-*.err)"
done
matched=""
for values in 50_200_300_220 50_3_300_220 50_200_300_-220 50_20_300_220; do
  if cmp -s "$runs/parallel/$hex" "$golden/$values.hex.txt"; then
    cmp -s "$runs/parallel/$dec" "$golden/$values.dec.txt" ||
      fail "parallel: the decimal file is not from the run that wrote the hexadecimal one"
    matched=$values
  fi
done
[ -n "$matched" ] || fail "parallel: the hexadecimal file is no single run's output"

# A file error carries the system's own reason and the name as given.
run_case missing-directory 1 -C 没有这个目录
check_stderr missing-directory "文件错误：无法写入“没有这个目录"
reason=$(sed -n 's/.*进制\.txt”：//p' "$runs/missing-directory.err" | tr -d '\r')
case "$reason" in
  "" | "Windows error"*) fail "missing-directory: no system reason: $(cat "$runs/missing-directory.err")" ;;
esac
[ -z "$(ls -A "$runs/missing-directory")" ] || fail "missing-directory: wrote into the current directory"

# A usage error repeats the wide argument intact and writes nothing.
run_case unknown-option 2 --选项
check_stderr unknown-option "unknown option --选项"
[ -z "$(ls -A "$runs/unknown-option")" ] || fail "unknown-option: wrote files"
run_case version 0 --version
grep -q '^tesmora-tables [0-9]' "$runs/version.out" || fail "version: $(cat "$runs/version.out")"

# A firmware header under a Chinese name replaces the one before it, and
# leaves no temporary file behind.
mkdir -p "$runs/header"
printf 'old\n' >"$runs/header/表.h"
run_case header 0 --header 表.h --timer-clock 72e6 50 3 300 220
[ "$(ls -A "$runs/header" | LC_ALL=C sort | tr '\n' ' ')" = "$(printf '%s\n' "$dec" "$hex" 表.h | LC_ALL=C sort | tr '\n' ' ')" ] ||
  fail "header: the directory holds $(ls -A "$runs/header")"
grep -q '^#define SPWMTABLE_TOP 240000UL$' "$runs/header/表.h" || fail "header: not replaced: $(head -3 "$runs/header/表.h")"
cmp -s "$runs/header/$hex" "$golden/50_3_300_220.hex.txt" || fail "header: $hex differs"

# On a console the message goes out as UTF-16 and has to arrive readable.
mkdir -p "$runs/console"
status=0
(cd "$runs/console" && timeout 60 script -qec "'$wine' '$exe' 0 200 300 220" /dev/null \
  </dev/null >"$runs/console.out" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "console: exit status $status, expected 1"
grep -qF "tesmora-tables: 除数为零" "$runs/console.out" ||
  fail "console: the message is not readable on the console: $(od -c "$runs/console.out" | head -5)"

# The report: the table files unchanged, the JSON on stdout, the plot as XML.
run_case report 0 --report=json --plot plot.svg 50 3 300 220
cmp -s "$runs/report/$hex" "$golden/50_3_300_220.hex.txt" || fail "report: $hex differs"
cmp -s "$runs/report/$dec" "$golden/50_3_300_220.dec.txt" || fail "report: $dec differs"
grep -q '"thd_bandwidth_order": 13' "$runs/report.out" || fail "report: $(head -c 300 "$runs/report.out")"
grep -q '^</svg>' "$runs/report/plot.svg" || fail "report: no plot"
run_case report-text 0 --no-files --report
grep -qF "调制比 m = Usin/Udc：0.733333" "$runs/report-text.out" ||
  fail "report-text: $(head -c 300 "$runs/report-text.out")"
[ -z "$(ls -A "$runs/report-text")" ] || fail "report-text: --no-files wrote files"

cli_done=$(date +%s)
say "files as Wine wrote them:"
(cd "$runs/defaults" && ls -l -- "$hex" "$dec")
"$wineserver" -k >/dev/null 2>&1 || true

"$root/scripts/windows-window-test.sh" "$build"
window_done=$(date +%s)
"$root/scripts/windows-package-test.sh" "$build"
finished=$(date +%s)

say "sizes (bytes): tesmora.exe $(stat -c %s "$build/packaging/windows/stage/tesmora.exe")," \
  "tesmora-tables.exe $(stat -c %s "$build/packaging/windows/stage/tesmora-tables.exe") (stripped)," \
  "MSI $(stat -c %s "$build/tesmora-$version-x64.msi"), zip $(stat -c %s "$build/tesmora-$version-win64.zip")"
say "passed in $((finished - started)) s (Wine start $((booted - started)) s," \
  "cross build $((built - booted)) s, core and CLI $((cli_done - built)) s," \
  "window $((window_done - cli_done)) s, packages $((finished - window_done)) s)"
