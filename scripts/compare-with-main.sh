#!/bin/sh
# Builds tesmora-tables from another revision (main by default) in a
# temporary directory and runs it beside this tree's build on random inputs:
# the table files, the header, the report, standard output and error, and
# the exit status must all be the same, byte for byte.
#   scripts/compare-with-main.sh [REVISION] [RUNS]
# Needs this tree built (scripts/build.sh). Not part of ./test: it takes a
# few minutes.
set -eu
cd "$(dirname "$0")/.."
rev=${1:-main}
runs=${2:-3000}
new=$PWD/build/bin/tesmora-tables
[ -x "$new" ] || { echo "compare: build this tree first (scripts/build.sh)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
git archive --format=tar "$rev" | tar -x -C "$tmp" --one-top-level=src
if ! cmake -S "$tmp/src" -B "$tmp/build" -G Ninja -DTESMORA_WINDOW=OFF -DTESMORA_TESTS=OFF \
  -DTESMORA_BENCHMARKS=OFF >"$tmp/build.log" 2>&1 ||
  ! cmake --build "$tmp/build" --target tesmora-tables >>"$tmp/build.log" 2>&1; then
  cat "$tmp/build.log" >&2
  exit 1
fi
old=$tmp/build/bin/tesmora-tables

# One run of a program in a fresh directory; everything it made or printed
# goes into that directory.
run() {
  dir=$1
  shift
  rm -rf "$dir"
  mkdir -p "$dir/out"
  status=0
  (cd "$dir/out" && "$@" >../stdout 2>../stderr) || status=$?
  echo "$status" >"$dir/status"
}

# Random arguments: any 16-bit values, sizes that tables have, and the
# largest factors (where near ties lie), with or without the other outputs.
python3 - "$runs" >"$tmp/cases" <<'PY'
import random, sys
random.seed(1802)
for k in range(int(sys.argv[1])):
    kind = k % 4
    if kind == 0:
        v = [random.randint(-32768, 32767) for _ in range(4)]
        v[1] = random.randint(1, 32767)
    elif kind == 1:
        v = [random.randint(1, 400), random.randint(1, 2000),
             random.randint(-1000, 1000), random.randint(-1000, 1000)]
    elif kind == 2:
        v = [random.randint(1, 3), random.randint(20000, 32767), random.randint(1, 3),
             random.choice([-1, 1]) * random.randint(16384, 32767)]
    else:
        v = [random.randint(1, 100), random.randint(1, 32767), random.randint(1, 400),
             random.randint(1, 400)]
    extra = random.choice(["", "", "--header t.h", "--header t.h --dec --per-line 7",
                           "--header t.h --timer-clock 72000000", "--report",
                           "--report=json --no-files"])
    print(extra + " -- " + " ".join(map(str, v)) if extra else "-- " + " ".join(map(str, v)))
PY
count=0
differ=0
while IFS= read -r args; do
  # shellcheck disable=SC2086 # the arguments are words on purpose
  run "$tmp/old" "$old" $args
  # shellcheck disable=SC2086
  run "$tmp/new" "$new" $args
  if ! diff -r "$tmp/old" "$tmp/new" >/dev/null; then
    echo "compare: differs for: $args" >&2
    differ=$((differ + 1))
  fi
  count=$((count + 1))
done <"$tmp/cases"
echo "compare: $count runs against $rev, $differ differ"
[ "$differ" -eq 0 ]
