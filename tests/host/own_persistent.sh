# Sourced by the run checks. own_persistent COMMAND...: sets `cmd` to the
# command; a kestrel command without --persistent gets a fresh temporary
# folder of its own (removed at exit), so runs side by side never share a
# preferences file.
own_persistent() {
  cmd=("$@")
  local a
  for a in "$@"; do
    case $a in --persistent | --persistent=*) return 0 ;; esac
  done
  own_dir=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-run.XXXXXX") || return 1
  trap 'rm -rf "$own_dir"' EXIT
  cmd+=(--persistent "$own_dir")
}
