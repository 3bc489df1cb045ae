#!/usr/bin/env bash
# Builds and runs every test, the way CI does:
#   1. the test tree (AddressSanitizer + UndefinedBehaviorSanitizer, debug checks)
#      with every test, fuzz-corpus replay, benchmark smoke run and kestrel run,
#      then every test binary of that tree once more, run whole as one process;
#   2. a ThreadSanitizer tree with the tests marked THREADED;
#   3. the Release kestrel as tools/run.sh builds it, run plain and with --battle;
# then repeats the summary of all three at the end.
# Usage: tools/test.sh [--no-tsan] [ctest arguments...]   e.g. tools/test.sh -R Codegen
set -uo pipefail
cd "$(dirname "$0")/.."
# Each step's wall time goes in the summary, so a slow CI run says where it went.
timings=()
step_start=$SECONDS
mark() {
  timings+=("$1 $((SECONDS - step_start)) s")
  step_start=$SECONDS
}
bash tools/setup.sh || exit 1
mark setup

tsan=1
if [[ "${1:-}" == "--no-tsan" ]]; then
  tsan=0
  shift
fi
jobs=${KESTREL_JOBS:-$(nproc)}
logs=build/test-logs
mkdir -p "$logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp}
export CTEST_OUTPUT_ON_FAILURE=1
# No test may wait for a terminal.
exec </dev/null

status=0
build_failures=()

# A compiler cache, where the machine has one, makes repeated runs cheap.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  # Paths below the checkout hash the same from any clone of it (CI clones anew).
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-25G}
  # The debug trees' objects name their sources by path; a clone elsewhere still
  # hits the cache (a debugger then shows the first clone's paths).
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# free_gib DIR: whole GiB left on the disk that holds DIR.
free_gib() {
  df -Pk "$1" | awk 'NR == 2 { print int($4 / 1048576) }'
}

# prune_objects DIR: a built tree runs its tests without its object files; where
# the disk runs short they go before the next tree is built (a later run
# compiles them again, from the compiler cache where it has them).
prune_objects() {
  local dir=$1 left
  left=$(free_gib "$dir")
  if ((left < 12)); then
    find "$dir" -name '*.o' -type f -delete
    echo "test: $left GiB were free; removed the object files of $dir ($(free_gib "$dir") GiB free now)"
  fi
}

# configure DIR ARGS...: quiet unless it fails.
configure() {
  local dir=$1
  shift
  if ! cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >"$logs/$(basename "$dir").configure.log" 2>&1; then
    cat "$logs/$(basename "$dir").configure.log"
    echo "test: configuring $dir failed" >&2
    return 1
  fi
}

# build DIR [TARGET]: keeps going past failures; prints warnings and errors only.
build() {
  local dir=$1 name
  name=$(basename "$dir")
  shift
  local rc=0
  cmake --build "$dir" -j "$jobs" "$@" -- -k 0 >"$logs/$name.build.log" 2>&1 || rc=$?
  grep -v -E '^\[[0-9]+/[0-9]+\] ' "$logs/$name.build.log" | grep -v '^ninja: ' || true
  if ((rc)); then
    echo "test: building $dir failed (log: $logs/$name.build.log); running the tests that did build" >&2
    build_failures+=("$dir")
    status=1
  fi
}

# run_ctest DIR NAME ARGS...: runs CTest and keeps its output for the summary.
run_ctest() {
  local dir=$1 name=$2
  shift 2
  (cd "$dir" && ctest -j "$jobs" --output-on-failure --timeout 300 "$@") 2>&1 | tee "$logs/$name.ctest.log"
  local rc=${PIPESTATUS[0]}
  ((rc)) && status=1
  return 0
}

echo "== Test tree: AddressSanitizer + UndefinedBehaviorSanitizer (build/test)"
# Both trees are compact debug builds (-Og, line tables): half the disk of -O0 -g.
configure build/test -DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE=address -DKESTREL_COMPACT_DEBUG=ON || exit 1
build build/test
mark "test tree build"
prune_objects build/test
run_ctest build/test asan "$@"
mark "test tree ctest"
# Each test binary once more as one process, so that state one test leaves in a
# singleton fails a later test (CTest runs them test by test). Not with a
# filter: that run is a developer's look at a few tests.
if (($# == 0)); then
  echo "== Test binaries run whole (build/test)"
  KESTREL_WHOLE_JOBS=${KESTREL_WHOLE_JOBS:-$jobs} bash tools/run-whole.sh build/test 2>&1 | tee "$logs/whole.log"
  ((PIPESTATUS[0])) && status=1
  mark "whole runs"
fi

if ((tsan)); then
  echo "== ThreadSanitizer tree: threaded tests (build/tsan)"
  configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE=thread \
    -DKESTREL_TSAN_ONLY=ON -DKESTREL_BENCH=OFF -DKESTREL_COMPACT_DEBUG=ON || exit 1
  build build/tsan --target kestrel_tests
  mark "tsan build"
  prune_objects build/tsan
  run_ctest build/tsan tsan --no-tests=ignore "$@"
  mark "tsan ctest"
fi

# run_main NAME ARGS...: runs the Release kestrel on the sample data as tools/run.sh
# does, bounded; a non-zero exit or a death by a signal fails the test command.
main_results=()
run_main() {
  local name=$1 log rc errors
  shift
  log=$logs/release.$name.log
  rm -rf "build/release/persistent-$name"
  # As tools/run.sh runs it: the bot plays, and the road ends by itself.
  timeout -k 10 150 build/release/src/host/kestrel --data data --seconds 90 --bot \
    --persistent "build/release/persistent-$name" "$@" >"$log" 2>&1
  rc=$?
  errors=$(grep -c '^\[error\]' "$log")
  if ((rc)); then
    tail -n 25 "$log"
    local why="exited with $rc"
    ((rc == 124)) && why="did not stop within 150 s"
    ((rc > 128 && rc != 124)) && why="died by signal $((rc - 128))"
    main_results+=("-- kestrel $* FAILED: $why; $errors [error] lines (log: $log)")
    status=1
  else
    main_results+=("-- kestrel $*: exit 0, $errors [error] lines (log: $log)")
  fi
  echo "${main_results[-1]}"
}

echo "== Release kestrel, built and run as tools/run.sh does (build/release)"
if bash tools/build-release.sh "$logs/release.build.log"; then
  mark "release build"
  run_main plain
  run_main battle --battle
  mark "release runs"
else
  build_failures+=(build/release)
  status=1
fi

echo
echo "== Summary"
for dir in "${build_failures[@]}"; do
  echo "-- building $dir FAILED: see $logs/$(basename "$dir").build.log"
done
for name in asan tsan; do
  log=$logs/$name.ctest.log
  [[ -f $log && ( $name == asan || $tsan == 1 ) ]] || continue
  echo "-- $([[ $name == asan ]] && echo 'AddressSanitizer + UndefinedBehaviorSanitizer' || echo 'ThreadSanitizer')"
  if grep -q 'tests passed, ' "$log"; then
    sed -n '/tests passed, /,$p' "$log"
  else
    tail -n 3 "$log"
  fi
done
if [[ -f $logs/whole.log && $# -eq 0 ]]; then
  echo "-- Test binaries run whole"
  grep -E '^FAIL|passed, ' "$logs/whole.log"
fi
echo "-- Release kestrel"
for line in "${main_results[@]}"; do
  echo "$line"
done
echo "-- Wall time: $SECONDS s ($(IFS=,; echo "${timings[*]}" | sed 's/,/, /g'))"
exit $status
