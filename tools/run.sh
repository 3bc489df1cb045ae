#!/usr/bin/env bash
# Builds the headless client and runs it for a bounded time on the sample data.
# Extra arguments go to kestrel (see `kestrel --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
# The build is quiet: its output is shown only when it fails, so that the
# program's own lines are all that a good run prints.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "run: building kestrel (release) ..."
if ! { cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTREL_TESTS=OFF -DKESTREL_BENCH=OFF &&
       cmake --build build/release -j "$(nproc)" --target kestrel; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "run: the build failed (output above)" >&2
  exit 1
fi
rm -f "$log"
trap - EXIT
# A fresh persistent folder each run, so the run shows the whole update flow.
rm -rf build/release/persistent
exec build/release/src/host/kestrel --data data --seconds 8 --persistent build/release/persistent "$@"
