#!/bin/sh
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a
# bounded time (FUZZ_SECONDS, 15 by default) from the seeds in fuzz/corpus/.
# Quiet on success; on a crash shows the fuzzer's report and the input.
set -eu
cd "$(dirname "$0")/.."
dir=build-fuzz
seconds="${FUZZ_SECONDS:-15}"
mkdir -p "$dir"
log="$dir/fuzz-build.log"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found (scripts/install-deps.sh test installs it)" >&2
  exit 1
fi
if ! {
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTESMORA_WERROR="$werror" -DTESMORA_WINDOW=OFF -DTESMORA_TESTS=OFF \
    -DTESMORA_BENCHMARKS=OFF -DTESMORA_FUZZ=ON >"$log" 2>&1 &&
    cmake --build "$dir" --target leading_number_fuzzer generate_tables_fuzzer header_fuzzer >>"$log" 2>&1
}; then
  echo "fuzz: build failed; log follows ($log)" >&2
  cat "$log" >&2
  exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/tesmora-fuzz-corpus.XXXXXX")"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
mkdir -p "$dir/artifacts" "$work/tmp"

for target in leading_number generate_tables header; do
  mkdir -p "$work/$target"
  rm -f "$dir/artifacts/$target-"*
  runlog="$dir/$target.log"
  # New inputs go into the working corpus (the first directory); the
  # committed seeds are only read.
  # TMPDIR: the generation target's output directory goes in there too.
  if TMPDIR="$work/tmp" ASAN_OPTIONS="halt_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$dir/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$dir/artifacts/$target-" -print_final_stats=1 \
      "$work/$target" "fuzz/corpus/$target" >"$runlog" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$runlog")
    echo "fuzz $target: ${runs:-?} runs in ${seconds} s, no crash"
  else
    echo "fuzz $target: FAILED; report follows ($runlog)" >&2
    # From the target's own message or the sanitizer's report on.
    awk '/^(LeadingNumber|table files|header|unexpected)|ERROR:|runtime error/ { on = 1 } on' "$runlog" |
      head -n 80 >&2
    echo "crashing inputs (rerun one with $dir/fuzz/${target}_fuzzer FILE):" >&2
    ls "$dir/artifacts/$target-"* >&2 2>/dev/null || true
    exit 1
  fi
done
