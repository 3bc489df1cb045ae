# Sourced by the host scripts: boot_data WORK DATA ENCIPHER BOOT_TEXT makes in
# WORK a data folder with the sample scenes and settings whose boot script is
# BOOT_TEXT, enciphered under the settings' key beside the sample's other scripts.
boot_data() {
  local work=$1 data=$2 encipher=$3 boot=$4
  cp -r "$data/scenes" "$data/Resources" "$work/"
  mkdir -p "$work/src"
  printf '%b' "$boot" > "$work/src/Boot.lua"
  cp "$data/scripts/Main.lua" "$data/scripts/Bind.lua" "$work/src/"
  "$encipher" --quiet --settings "$data/Resources/settings/ScriptCipher.asset" "$work/src" "$work/lua"
}
