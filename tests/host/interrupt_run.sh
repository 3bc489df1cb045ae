#!/usr/bin/env bash
# interrupt_run.sh SIGNAL PATTERN COMMAND...: runs kestrel, sends SIGNAL once its
# output shows PATTERN (and a second more), and passes when the run stops by
# itself soon after: exit 0, the frame loop "interrupted", the stages stopped,
# "stopped cleanly", and no error line on the way (a script call running when
# the signal came finishes; it is not cut short and logged as failed).
set -u
signal=$1 pattern=$2
shift 2
. "$(dirname "$0")/own_persistent.sh"
own_persistent "$@" || { echo "no temporary folder for the run"; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"; [[ -n ${own_dir:-} ]] && rm -rf "$own_dir"' EXIT
"${cmd[@]}" >"$out" 2>&1 &
pid=$!
# A time-out's TERM to this script ends the run too, so no run is left behind.
trap 'kill -KILL "$pid" 2>/dev/null; exit 1' TERM
fail() { cat "$out"; echo "interrupt_run: $*"; kill -KILL "$pid" 2>/dev/null; exit 1; }
for _ in $(seq 1 1200); do
  grep -Eq -- "$pattern" "$out" && break
  kill -0 "$pid" 2>/dev/null || fail "the run ended before its output showed: $pattern"
  sleep 0.1
done
grep -Eq -- "$pattern" "$out" || fail "no line matching '$pattern' within 120 s"
sleep 1
kill "-$signal" "$pid"
# The stop comes at the next frame's start; the stages' stop and the summary follow.
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running 30 s after SIG$signal"
wait "$pid"
code=$?
cat "$out"
[ "$code" -eq 0 ] || fail "expected exit 0, got $code"
for p in "kestrel: ran [0-9]+ frame.s. in [0-9.]+ s .interrupted." "kestrel: stopped client" "kestrel: stopped cleanly"; do
  grep -Eq -- "$p" "$out" || fail "no line matching: $p"
done
if grep -Eq '^\[error\]|^\[exception\]|kestrel: error' "$out"; then fail "an error line on the way"; fi
exit 0
