#!/usr/bin/env bash
# An update install that a crash cut short (its journal still in the resource
# folder) is finished at the next start, before anything is loaded.
set -u
kestrel=$1 data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/persistent/res"
cat > "$work/persistent/res/install_pending.yaml" <<'YAML'
Version: {Major: 1, Minor: 2, Patch: 3, ListHash: 0123456789abcdef0123456789abcdef}
Bundles: {Entries: []}
Files: {Entries: []}
YAML
out=$("$kestrel" --data "$data" --no-update --frames 1 --persistent "$work/persistent" 2>&1)
code=$?
echo "$out"
[ "$code" -eq 0 ] || { echo "expected exit 0"; exit 1; }
echo "$out" | grep -q 'finished an update install that was cut short' || { echo "expected the install to be finished"; exit 1; }
[ ! -e "$work/persistent/res/install_pending.yaml" ] || { echo "expected the journal to be gone"; exit 1; }
grep -q 'Minor: 2' "$work/persistent/res/version.yaml" || { echo "expected the journal's version file"; exit 1; }
exit 0
