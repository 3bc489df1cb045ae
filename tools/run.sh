#!/usr/bin/env bash
# Builds the headless client and runs it for a bounded time on the sample data.
# Extra arguments go to kestrel (see `kestrel --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTREL_TESTS=OFF -DKESTREL_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target kestrel
# A fresh persistent folder each run, so the run shows the whole update flow.
rm -rf build/release/persistent
exec build/release/src/host/kestrel --data data --seconds 8 --persistent build/release/persistent "$@"
