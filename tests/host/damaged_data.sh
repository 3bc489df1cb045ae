#!/usr/bin/env bash
# A data folder whose manifest bundle is damaged: the run goes on, the error
# reaches standard error although the start-up switches the engine console
# off, and the run ends naming the refused bundle.
set -u
kestrel=$1 data=$2 built=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$data/scenes" "$data/Resources" "$work/"
mkdir -p "$work/StreamingAssets"
cp -r "$built/StreamingAssets/bundles" "$work/StreamingAssets/"
printf 'not a bundle' > "$work/StreamingAssets/bundles/main/main"
"$kestrel" --data "$work" --no-update --seconds 3 --persistent "$work/persistent" >"$work/out" 2>"$work/err"
code=$?
cat "$work/out" "$work/err"
[ "$code" -eq 0 ] || { echo "expected exit 0, got $code"; exit 1; }
grep -q '^\[error\] .*manifest bundle' "$work/err" || { echo "expected the bundle error on standard error"; exit 1; }
grep -q '^kestrel: refused 1 bundle: main (' "$work/err" || { echo "expected the summary naming the bundle"; exit 1; }
grep -q 'lobby reached' "$work/out" || { echo "expected the run to go on to the lobby"; exit 1; }
exit 0
