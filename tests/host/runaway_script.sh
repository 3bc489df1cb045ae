#!/usr/bin/env bash
# A boot script that never returns: a stop request (SIGTERM, the --seconds
# bound, or with --frames a frame stuck for 10 s) ends the script call within
# a second, the error names the script, and the program still stops its stages.
set -u
kestrel=$1 encipher=$2 data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/boot_data.sh"
boot_data "$work" "$data" "$encipher" 'Boot = {}\nfunction BootInit(context)\n  while true do end\nend\n' || exit 2

fail() { echo "$1"; cat "$work/out" "$work/err"; exit 1; }
# run LIMIT ARGS...: runs kestrel, fails when it takes LIMIT seconds or more.
run() {
  local limit=$1
  shift
  "$kestrel" --data "$work" --no-update --persistent "$work/persistent" "$@" >"$work/out" 2>"$work/err" &
  pid=$!
  # The limit counts from the frame loop's start: the start-up before it
  # takes longer on a loaded machine and is not what is measured.
  for _ in $(seq 1 600); do grep -q 'kestrel: running ' "$work/out" && break; sleep 0.1; done
  local began=$(date +%s%3N)
  if [ -n "${TERM_AFTER:-}" ]; then
    # Wait until the boot script runs, then ask the program to stop.
    for _ in $(seq 1 200); do grep -q 'init 701' "$work/out" && break; sleep 0.1; done
    sleep "$TERM_AFTER"
    began=$(date +%s%3N)
    kill -TERM "$pid"
  fi
  wait "$pid"
  code=$?
  took=$(( $(date +%s%3N) - began ))
  (( took < limit * 1000 )) || fail "took $took ms (limit $limit s)"
  grep -q 'lua/Boot:[0-9]*: script stopped' "$work/err" || fail "expected the stop to name the script"
  grep -q 'kestrel: stopped client' "$work/out" || fail "expected the stages to stop"
  [ "$code" -eq 1 ] || fail "expected exit 1 (the boot did not finish), got $code"
}

# The limits leave room for a loaded machine: without the stop the script
# would run until the test's own time-out.
TERM_AFTER=1 run 4 --verbose
run 15 --seconds 5
grep -q 'the --seconds bound was reached' "$work/err" || fail "expected the seconds bound as the reason"
run 40 --frames 100
grep -q 'the --frames bound cannot be reached' "$work/err" || fail "expected the frames bound as the reason"
exit 0
