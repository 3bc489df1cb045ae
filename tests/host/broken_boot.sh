#!/usr/bin/env bash
# A data folder whose boot script does not compile: kestrel must stop with a
# clear message naming the script and a non-zero exit code.
set -u
kestrel=$1 encipher=$2 data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/boot_data.sh"
boot_data "$work" "$data" "$encipher" 'Boot = {\nfunction BootInit(context\n' || exit 2
out=$("$kestrel" --data "$work" --no-update --seconds 2 --persistent "$work/persistent" 2>&1)
code=$?
echo "$out"
if [ "$code" -eq 0 ]; then echo "expected a non-zero exit"; exit 1; fi
echo "$out" | grep -q "kestrel: error: .*Boot" || { echo "expected an error naming the boot script"; exit 1; }
echo "$out" | grep -q "^kestrel: refused 1 script: .*Boot" || { echo "expected the summary naming the boot script"; exit 1; }
exit 0
