#!/usr/bin/env bash
# Builds the test tree (AddressSanitizer + UndefinedBehaviorSanitizer, debug
# checks on) and runs every test through CTest, then builds the threaded tests
# under ThreadSanitizer and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE=address >/dev/null
cmake --build build/test -j "$jobs"

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE=thread \
  -DKESTREL_TSAN_ONLY=ON -DKESTREL_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs"

status=0
echo "== ThreadSanitizer run of the threaded tests"
(cd build/tsan && ctest -j "$jobs" --output-on-failure --no-tests=ignore) || status=1
echo "== Full test run (AddressSanitizer, UndefinedBehaviorSanitizer)"
(cd build/test && ctest -j "$jobs" --output-on-failure) || status=1
exit $status
