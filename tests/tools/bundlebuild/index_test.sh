#!/usr/bin/env bash
# index_test.sh BUILDER WORKDIR: builds a small asset tree and checks its index lines.
set -u
builder=$1 work=$2
rm -rf "$work" && mkdir -p "$work/in/maps/Maps/yard" "$work/in/maps/ui" "$work/in/other/B" "$work/in/aa/Deep"
scene() { printf '{"kind": "scene", "name": "%s", "objects": []}' "$1" > "$2"; }
scene yard "$work/in/maps/Maps/yard/yard.scene"
scene Top "$work/in/maps/Top.scene"
scene yard "$work/in/other/B/yard.scene"
# Walked before "maps": its name is the path key of maps' top scene.
scene Top "$work/in/aa/Deep/Top.scene"
printf 'x' > "$work/in/maps/ui/Panel.prefab"
"$builder" "$work/in" "$work/out" > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
index=$work/out/bundleindex.txt
tab=$'\t'
fail=0
expect() {  # a whole line of the index
  grep -qxF "$1" "$index" || { echo "missing: $1"; fail=1; }
}
refuse() {
  ! grep -qxF "$1" "$index" || { echo "unexpected: $1"; fail=1; }
}
# A scene below a folder: by its path, as the battle asks for its map, and by its name.
expect "maps${tab}yard${tab}maps/yard/yard${tab}Scene"
expect "maps${tab}yard${tab}yard${tab}Scene"
# At the bundle's top its path is its name: one line.
[ "$(grep -c "${tab}top${tab}Scene\$" "$index")" = 1 ] || { echo "the top scene is not indexed once"; fail=1; }
# A name that is another scene's path key stays that scene's, whichever bundle is walked first.
expect "aa${tab}Top${tab}deep/top${tab}Scene"
refuse "aa${tab}Top${tab}top${tab}Scene"
expect "maps${tab}Top${tab}top${tab}Scene"
# A name two scenes share stays with the first; the second is found by its path.
expect "other${tab}yard${tab}b/yard${tab}Scene"
refuse "other${tab}yard${tab}yard${tab}Scene"
# Other assets keep their path keys.
expect "maps${tab}ui/Panel.prefab${tab}ui/panel${tab}GameObject"
[ $fail = 0 ] || { cat "$index"; exit 1; }
echo "index ok"
