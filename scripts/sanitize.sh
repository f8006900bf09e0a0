#!/bin/sh
# Builds the core and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs the core tests there.
# Quiet on success; on failure shows the log of the step that failed.
set -eu
cd "$(dirname "$0")/.."
dir=build-asan
mkdir -p "$dir"
log="$dir/sanitize.log"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

fail() {
  echo "sanitize: $1 failed; log follows ($log)" >&2
  cat "$log" >&2
  exit 1
}

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESMORA_WERROR="$werror" \
  -DTESMORA_WINDOW=OFF -DTESMORA_TESTS=ON -DTESMORA_BENCHMARKS=OFF -DTESMORA_FUZZ=OFF \
  "-DCMAKE_CXX_FLAGS=-O1 -g $sanitizers -D_GLIBCXX_ASSERTIONS" \
  "-DCMAKE_EXE_LINKER_FLAGS=$sanitizers" >"$log" 2>&1 || fail "configure"
cmake --build "$dir" >>"$log" 2>&1 || fail "build"

# Any report ends the test process with an error, so ctest sees it fail.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
log="$dir/ctest.log"
ctest --test-dir "$dir" -L core --no-tests=error --output-on-failure -j "$(nproc)" \
  >"$log" 2>&1 || fail "core tests under ASan/UBSan"
summary=$(grep -E 'tests passed' "$log" || true)
echo "sanitize (ASan+UBSan): $summary"
