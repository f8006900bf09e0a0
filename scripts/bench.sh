#!/bin/sh
# Builds the benchmarks (Release) in build-bench/ and runs them with
# repetitions; prints the medians and, at the end, the ratio of each
# GenerateTables median to the one-write-per-file baseline; then the same
# for the report beside the plain run.
# Extra arguments go to the benchmark, e.g. --benchmark_repetitions=20.
set -eu
cd "$(dirname "$0")/.."
dir=build-bench
mkdir -p "$dir"
log="$dir/bench-build.log"
if ! {
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESMORA_WINDOW=OFF \
    -DTESMORA_TESTS=OFF -DTESMORA_BENCHMARKS=ON -DTESMORA_FUZZ=OFF >"$log" 2>&1 &&
    cmake --build "$dir" --target generate_tables_perftest table_report_perftest >>"$log" 2>&1
}; then
  echo "bench: build failed; log follows ($log)" >&2
  cat "$log" >&2
  exit 1
fi
"$dir/benchmarks/generate_tables_perftest" --benchmark_repetitions=10 \
  --benchmark_report_aggregates_only=true "$@"
# The report: beside the plain run, in the process and as whole processes.
"$dir/benchmarks/table_report_perftest" --benchmark_repetitions=10 \
  --benchmark_report_aggregates_only=true "$@"
