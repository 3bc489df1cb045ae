#!/usr/bin/env bash
# Runs every GoogleTest binary of a built tree whole, as one process each (CTest
# runs them test by test), so that state one test leaves behind in a singleton
# shows up as a failure of a later test.
# Usage: tools/run-whole.sh BUILD_DIR [SECONDS]
#   The binaries are those CMake lists in BUILD_DIR/kestrel-test-binaries.txt;
#   SECONDS (default $KESTREL_WHOLE_TIMEOUT or 900) bounds each binary's run.
#   KESTREL_WHOLE_JOBS (default 4) binaries run at a time. A binary that was not
#   built counts as failed. The output of a failed binary is kept in
#   BUILD_DIR/whole-logs/NAME.log.
set -uo pipefail

if (($# < 1 || $# > 2)); then
  echo "usage: $0 BUILD_DIR [SECONDS]" >&2
  exit 2
fi
dir=$(cd "$1" 2>/dev/null && pwd) || {
  echo "run-whole: no build tree at $1" >&2
  exit 2
}
limit=${2:-${KESTREL_WHOLE_TIMEOUT:-900}}
if ! [[ $limit =~ ^[1-9][0-9]*$ ]]; then
  echo "run-whole: the time limit must be a whole number of seconds, not '$limit'" >&2
  exit 2
fi
list=$dir/kestrel-test-binaries.txt
if [[ ! -f $list ]]; then
  echo "run-whole: $list is missing (configure the tree with KESTREL_TESTS=ON)" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
logs=$dir/whole-logs
mkdir -p "$logs"

jobs=${KESTREL_WHOLE_JOBS:-4}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "run-whole: KESTREL_WHOLE_JOBS must be a whole number, not '$jobs'" >&2
  exit 2
fi

# run_one BIN OUT: runs BIN whole; writes its result line to OUT.
run_one() {
  local bin=$1 out=$2 name log rc start took why tests
  name=$(basename "$bin")
  log=$logs/$name.log
  if [[ ! -x $bin ]]; then
    echo "FAIL  $name (not built)" >"$out"
    return
  fi
  start=$SECONDS
  # The binary's own folder, as CTest runs it; no terminal on stdin; killed
  # (and then killed hard) when it overruns.
  (cd "$(dirname "$bin")" &&
    KESTREL_SOURCE_DIR=$source_dir exec timeout -k 10 "$limit" "$bin" --gtest_color=no) \
    </dev/null >"$log" 2>&1
  rc=$?
  took=$((SECONDS - start))
  if ((rc == 0)); then
    echo "ok    $name (${took}s)" >"$out"
    rm -f "$log"
    return
  fi
  if ((rc == 124 || rc == 137)); then
    why="timed out after ${limit}s"
  else
    why="exit $rc"
  fi
  # The failed tests' names, as GoogleTest lists them at the end.
  tests=$(sed -n 's/^\[  FAILED  \] \([^ ,]*\.[^ ,]*\).*/\1/p' "$log" | sort -u | head -n 5 | paste -sd ' ' -)
  echo "FAIL  $name ($why, ${took}s${tests:+: $tests}; log: $log)" >"$out"
}

bins=()
while IFS= read -r bin || [[ -n $bin ]]; do
  [[ -n $bin ]] && bins+=("$bin")
done <"$list"
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
running=0
for i in "${!bins[@]}"; do
  if ((running >= jobs)); then
    wait -n
    running=$((running - 1))
  fi
  run_one "${bins[$i]}" "$results/$i" &
  running=$((running + 1))
done
wait

# One line per binary, in the list's order.
passed=0
failed=0
for i in "${!bins[@]}"; do
  line=$(cat "$results/$i" 2>/dev/null || echo "FAIL  $(basename "${bins[$i]}") (no result)")
  echo "$line"
  if [[ $line == ok* ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done

echo "$passed passed, $failed failed"
((failed == 0))
