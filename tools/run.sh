#!/usr/bin/env bash
# Builds the headless client and runs it for a bounded time on the sample data.
# Extra arguments go to kestrel (see `kestrel --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
# The build is quiet: its output is shown only when it fails, so that the
# program's own lines are all that a good run prints.
echo "run: building kestrel (release) ..."
if ! bash tools/build-release.sh; then
  echo "run: the build failed (output above)" >&2
  exit 1
fi
# A fresh persistent folder each run, so the run shows the whole update flow.
rm -rf build/release/persistent
exec build/release/src/host/kestrel --data data --seconds 8 --persistent build/release/persistent "$@"
