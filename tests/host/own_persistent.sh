# Sourced by the run checks. own_persistent COMMAND...: sets `cmd` to the
# command; a kestrel command without --persistent gets a fresh temporary
# folder of its own (removed at exit), so runs side by side never share a
# preferences file. A folder given with --persistent is emptied first: each
# check starts from the first run's state, as on a fresh build tree, and the
# folder stays afterwards for a look at what the run kept.
own_persistent() {
  cmd=("$@")
  local a next=0
  for a in "$@"; do
    if ((next)); then
      [[ -n $a && $a != / ]] && rm -rf -- "$a"
      return 0
    fi
    case $a in
      --persistent) next=1 ;;
      --persistent=*) a=${a#--persistent=}; [[ -n $a && $a != / ]] && rm -rf -- "$a"; return 0 ;;
    esac
  done
  own_dir=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-run.XXXXXX") || return 1
  trap 'rm -rf "$own_dir"' EXIT
  cmd+=(--persistent "$own_dir")
}
