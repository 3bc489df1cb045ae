#!/usr/bin/env bash
# expect_run.sh CODE PATTERN COMMAND...: runs the command and passes when it
# exits with CODE and its output (both streams) has a line matching PATTERN
# (grep -E).
set -u
code=$1 pattern=$2
shift 2
out=$("$@" 2>&1)
got=$?
echo "$out"
[ "$got" -eq "$code" ] || { echo "expected exit $code, got $got"; exit 1; }
echo "$out" | grep -Eq -- "$pattern" || { echo "expected a line matching: $pattern"; exit 1; }
exit 0
