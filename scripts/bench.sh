#!/bin/sh
# Builds the benchmarks (Release) in build-bench/ and runs them with
# repetitions; prints the medians and, at the end, the ratio of each
# GenerateTables median to the one-write-per-file baseline, and of
# tesmora-tables as a process to cp of the same two files; then the same
# for the report beside the plain run.
# Extra arguments go to the benchmark, e.g. --benchmark_repetitions=20.
# Then the window's start-up against a minimal Qt window (window_startup
# below): rounds of one launch each on one CPU until the ratio is known to
# within 3 % (at least 21, at most TESMORA_STARTUP_RUNS, 201 by default).
set -eu
cd "$(dirname "$0")/.."
dir=build-bench
mkdir -p "$dir"
log="$dir/bench-build.log"
if ! {
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESMORA_WINDOW=OFF \
    -DTESMORA_TESTS=OFF -DTESMORA_BENCHMARKS=ON -DTESMORA_FUZZ=OFF >"$log" 2>&1 &&
    cmake --build "$dir" --target generate_tables_perftest tesmora_tables_perftest \
      table_report_perftest modulation_report_perftest three_phase_outputs_perftest >>"$log" 2>&1
}; then
  echo "bench: build failed; log follows ($log)" >&2
  cat "$log" >&2
  exit 1
fi
"$dir/benchmarks/generate_tables_perftest" --benchmark_repetitions=10 \
  --benchmark_report_aggregates_only=true "$@"
"$dir/benchmarks/tesmora_tables_perftest" --benchmark_repetitions=10 \
  --benchmark_report_aggregates_only=true "$@"
# The report: beside the plain run, in the process and as whole processes.
"$dir/benchmarks/table_report_perftest" --benchmark_repetitions=10 \
  --benchmark_report_aggregates_only=true "$@"
# The report of a three-phase, naturally sampled table beside the classic one.
"$dir/benchmarks/modulation_report_perftest" --benchmark_repetitions=10 \
  --benchmark_report_aggregates_only=true "$@"
# A three-phase table's header and CSV beside its report.
"$dir/benchmarks/three_phase_outputs_perftest" --benchmark_repetitions=10 \
  --benchmark_report_aggregates_only=true "$@"

# --- The window's start-up -------------------------------------------------
# tesmora against a minimal Qt Widgets window with one Chinese label: time to
# the first painted frame and memory once idle, medians over launches taken
# in random order. Needs the window's build (Qt) and xvfb-run.
window_startup() {
  wdir=build-bench-window
  wlog="$wdir/bench-build.log"
  if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "bench: no xvfb-run; the window's start-up is not measured" >&2
    return 0
  fi
  mkdir -p "$wdir"
  if ! {
    cmake -S . -B "$wdir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESMORA_WINDOW=ON \
      -DTESMORA_TESTS=OFF -DTESMORA_BENCHMARKS=ON -DTESMORA_FUZZ=OFF >"$wlog" 2>&1 &&
      cmake --build "$wdir" --target window_startup_perftest >>"$wlog" 2>&1
  }; then
    echo "bench: window build failed; log follows ($wlog)" >&2
    cat "$wlog" >&2
    exit 1
  fi
  echo
  # The rounds and the CPU are the benchmark's own (TESMORA_STARTUP_RUNS,
  # TESMORA_BENCH_CPU).
  xvfb-run -a -s "-screen 0 420x380x24 -dpi 96" "$wdir/benchmarks/window_startup_perftest"
}
window_startup
