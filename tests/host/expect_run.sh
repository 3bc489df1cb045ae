#!/usr/bin/env bash
# expect_run.sh CODE PATTERN COMMAND...: runs the command and passes when it
# exits with CODE and its output (both streams) has a line matching PATTERN
# (grep -E).
# expect_run.sh CODE --in-order PATTERN... -- COMMAND...: the output has a line
# matching each PATTERN, in that order.
# expect_run.sh CODE --each PATTERN... -- COMMAND...: a line matching each
# PATTERN, in any order.
# In an ordered list, a PATTERN written "@any PATTERN" may match anywhere in the
# output (a line whose place depends on the machine's load) and moves nothing.
# A run killed by a signal (a crash at exit included) never passes. A command
# without --persistent runs with a temporary folder of its own.
set -u
code=$1
shift
patterns=()
ordered=1
if [ "${1:-}" = "--each" ]; then
  ordered=0
  set -- --in-order "${@:2}"
fi
if [ "${1:-}" = "--in-order" ]; then
  shift
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    patterns+=("$1")
    shift
  done
  shift
else
  patterns=("$1")
  shift
fi
. "$(dirname "$0")/own_persistent.sh"
own_persistent "$@" || { echo "no temporary folder for the run"; exit 1; }
out=$("${cmd[@]}" 2>&1)
got=$?
echo "$out"
[ "$got" -eq "$code" ] || { echo "expected exit $code, got $got"; exit 1; }
rest=$out
for pattern in "${patterns[@]}"; do
  if [ "${pattern#@any }" != "$pattern" ]; then
    printf '%s\n' "$out" | grep -Eq -- "${pattern#@any }" || { echo "expected a line matching: ${pattern#@any }"; exit 1; }
    continue
  fi
  line=$(printf '%s\n' "$rest" | grep -En -m1 -- "$pattern" | cut -d: -f1)
  [ -n "$line" ] || { echo "expected a line matching: $pattern (after the lines matched before it)"; exit 1; }
  [ "$ordered" -eq 1 ] || continue
  rest=$(printf '%s\n' "$rest" | tail -n +"$((line + 1))")
done
exit 0
