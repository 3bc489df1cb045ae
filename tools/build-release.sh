#!/usr/bin/env bash
# Builds the Release kestrel in build/release: the one tree and the one set of
# options that tools/run.sh runs and tools/test.sh checks. Quiet: the build's
# output is shown only when it fails (then the exit status is 1).
# Usage: tools/build-release.sh [LOG]   (LOG keeps the build's output)
set -uo pipefail
cd "$(dirname "$0")/.."
log=${1:-$(mktemp)}
launcher=()
if command -v ccache >/dev/null 2>&1; then
  # Paths below the checkout hash the same from any clone of it.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Link-time optimisation with the one-definition check: a second class of the
# same name anywhere in the program fails the build.
if ! { cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTREL_TESTS=OFF -DKESTREL_BENCH=OFF \
         -DKESTREL_ODR_CHECK=ON "${launcher[@]}" &&
       cmake --build build/release -j "${KESTREL_JOBS:-$(nproc)}" --target kestrel; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "build-release: the build failed (output above)" >&2
  exit 1
fi
[[ $# -ge 1 ]] || rm -f "$log"
exit 0
