#!/usr/bin/env bash
# bot_run.sh KINDS COMMAND...: runs `kestrel --battle --bot ...` and passes when
# it stops cleanly after the bot's plan and the battle's end with its summary: the client's
# requests all decoded by the peer (the same number), none malformed, and a
# count above 0 for each of the comma-separated request KINDS (none: "-"); and
# the local character walked at least a metre; the default plan climbs the loading dock's anchor, throws
# the rope at the depot's east wall, enters its ground window from the rope and vaults back out; its burst
# at the yard wall breaks a segment and a camera behind it; it stands up with the screen's crouch and prone buttons.
# While its bursts kick, it pulls the aim down and the gun takes those looks into its recoil.
set -u
kinds=$1
shift
# "recoil" among the kinds asks for at least one look the gun took (few of the bot's pulls fall inside a
# kick on the lobby's road, so there it may be none); it is no request kind.
looks='[0-9]+'
case ",$kinds," in
  *,recoil,*)
    looks='[1-9][0-9]*'
    kinds=$(printf '%s' "$kinds" | sed -E 's/(^|,)recoil(,|$)/\1/; s/,$//')
    ;;
esac
. "$(dirname "$0")/own_persistent.sh"
own_persistent "$@" || { echo "no temporary folder for the run"; exit 1; }
out=$("${cmd[@]}" 2>&1)
got=$?
echo "$out"
fail() { echo "bot_run: $*"; exit 1; }
[ "$got" -eq 0 ] || fail "expected exit 0, got $got"
for pattern in "bot: plan 'default' of [0-9]+ steps, seed" "bot: finished its plan after" "battle ended after" \
               "battle: sent [0-9]+ requests" "battle: the local character travelled [0-9.]+ m" \
               "summary: the level saw vaults 1, rope throws 1," "anchor climbs 1, window entries 1," \
               "summary: the level's walls: segments hit [1-9][0-9]*, broken [1-9][0-9]* .*cameras broken [1-9]" \
               "bot: stood up with the screen's buttons: from a crouch [1-9][0-9]* time\\(s\\), from lying [1-9]" \
               "summary: battle scene depot: .*, 2 plate slots \\(1 with its plate up\\)" \
               "bot: pulled the aim down against the kick in [1-9][0-9]* frames?; downward looks the gun took into its recoil \\(the view kept its pitch\\): $looks\$" \
               "stopped cleanly"; do
  printf '%s\n' "$out" | grep -Eq -- "$pattern" || fail "no line matching: $pattern"
done
summary=$(printf '%s\n' "$out" | grep -E -m1 "battle: sent [0-9]+ requests")
sent=$(printf '%s\n' "$summary" | sed -E 's/.*sent ([0-9]+) requests.*/\1/')
decoded=$(printf '%s\n' "$summary" | sed -E 's/.*peer decoded ([0-9]+),.*/\1/')
malformed=$(printf '%s\n' "$summary" | sed -E 's/.*malformed ([0-9]+).*/\1/')
[ "$sent" -gt 0 ] || fail "no requests sent"
[ "$sent" = "$decoded" ] || fail "sent $sent requests, the peer decoded $decoded"
[ "$malformed" = 0 ] || fail "the peer found $malformed malformed requests"
if printf '%s\n' "$out" | grep -q "battle peer: "; then fail "the peer logged an error"; fi
travel=$(printf '%s\n' "$out" | sed -nE 's/.*battle: the local character travelled ([0-9]+)\.[0-9]+ m.*/\1/p' | head -1)
[ "${travel:-0}" -ge 1 ] || fail "the local character travelled less than a metre"
if [ "$kinds" != "-" ]; then
  IFS=, read -ra wanted <<<"$kinds"
  for kind in "${wanted[@]}"; do
    printf '%s\n' "$summary" | grep -Eq "[(,] ?$kind [1-9][0-9]*" || fail "no $kind among the requests sent"
  done
fi
exit 0
