#!/bin/sh
# Configures and builds into build/ (Release). Warnings are errors in CI.
set -eu
cd "$(dirname "$0")/.."
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B build -G Ninja -DTESMORA_WERROR="$werror" \
  -DTESMORA_WINDOW=ON -DTESMORA_TESTS=ON -DTESMORA_BENCHMARKS=ON "$@" >/dev/null
cmake --build build
