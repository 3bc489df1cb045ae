#!/usr/bin/env bash
# Builds the headless client and plays the sample match on the sample data: it
# stops by itself back in the lobby, within a bound of 90 s.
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
# The battle is played by the bot unless the arguments choose it already
# (--bot, --bot-plan) or turn it off (--no-bot, which kestrel does not take).
# The run stops by itself back in the lobby; 90 s is only its bound.
args=()
bot=0
for a in "$@"; do
  case $a in
    --bot | --bot=* | --bot-plan | --bot-plan=*) bot=1 ;;
    --no-bot) bot=2; continue ;;
  esac
  args+=("$a")
done
((bot == 0)) && args=(--bot "${args[@]}")
exec build/release/src/host/kestrel --data data --seconds 90 --persistent build/release/persistent "${args[@]}"
