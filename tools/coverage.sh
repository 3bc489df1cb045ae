#!/usr/bin/env bash
# What the running program executes: builds kestrel with gcc's coverage
# counters (build/coverage), plays its roads against the loopback peers, and
# writes what those runs executed, per library and function:
#   build/coverage/report.txt   shares per library, then every function of
#                               src/ no road executed (unless allow-listed);
#                               a function is a definition (file, line), its
#                               template instantiations folded into it
#   build/coverage/html/        the line-by-line report
# Only the program counts: no test binary is built or run in this tree.
# The allow-list, tools/coverage-allow.txt, names functions no road can reach
# here, each with its reason.
# Usage: tools/coverage.sh [--no-build] [--seconds S]
set -uo pipefail
cd "$(dirname "$0")/.."

build=1
# A bound, not a length: the roads stop by themselves when their match ends.
seconds=90
while (($#)); do
  case "$1" in
    --no-build) build=0 ;;
    --seconds) seconds=$2; shift ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "coverage: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done

bash tools/setup.sh --coverage || exit 1
dir=build/coverage
mkdir -p "$dir/logs"

if ((build)); then
  echo "coverage: building kestrel with coverage counters ($dir) ..."
  # A compiler cache, where the machine has one, makes the next run cheap.
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-25G}
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  # -O0 so that every function the source has is a function the counters see.
  if ! { cmake -S . -B "$dir" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Debug -DKESTREL_TESTS=OFF -DKESTREL_BENCH=OFF \
           -DKESTREL_SHARED_LIBS=OFF -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0 \
           -DCMAKE_CXX_FLAGS=--coverage -DCMAKE_C_FLAGS=--coverage -DCMAKE_EXE_LINKER_FLAGS=--coverage &&
         cmake --build "$dir" -j "${KESTREL_JOBS:-$(nproc)}" --target kestrel; } >"$dir/logs/build.log" 2>&1; then
    tail -n 40 "$dir/logs/build.log" >&2
    echo "coverage: the build failed (log: $dir/logs/build.log)" >&2
    exit 1
  fi
fi
kestrel=$dir/src/host/kestrel
[[ -x $kestrel ]] || { echo "coverage: $kestrel is not built (run without --no-build)" >&2; exit 1; }

# Counters from an earlier run would add to this one.
find "$dir" -name '*.gcda' -delete
rm -f "$dir"/logs/*.road

# The usage text read once: a grep -q that stops reading early would break the
# program's pipe, and under pipefail the option would read as missing.
usage_text=$("$kestrel" --help 2>&1)
has_option() { [[ $usage_text == *"$1"* ]]; }

# road NAME ARGS...: one run of the program; its exit status is reported, not
# judged (the bad-input roads end with exit 1 on purpose). The roads are
# independent (each its own persistent folder, the peers on free ports), so a
# few run at once; gcov merges each one's counters under a file lock. Too many
# at once would slow their frames and change their courses.
road_jobs=${KESTREL_ROAD_JOBS:-4}
road_names=()
road() {
  local name=$1
  shift
  road_names+=("$name")
  while (($(jobs -rp | wc -l) >= road_jobs)); do wait -n; done
  (
    rm -rf "$dir/persistent-$name"
    mkdir -p "$dir/persistent-$name"
    if [[ $name == damaged-settings ]]; then
      # Where the settings store keeps its file (settings/ under the persistent folder). The same damage
      # every run (a stretch of the file overwritten), so every run takes the same refusal.
      mkdir -p "$dir/persistent-$name/settings"
      head -c 300 /dev/zero | tr '\0' '\252' >"$dir/persistent-$name/settings/client.settings"
    fi
    if [[ $name == battle-interrupt ]]; then
      # A user's interrupt in the middle of the battle: the run stops at the next frame.
      timeout -k 10 $((seconds * 2 + 60)) bash tests/host/interrupt_run.sh INT "battle: round 1 started" \
        "$kestrel" --data data --persistent "$dir/persistent-$name" "$@" >"$dir/logs/$name.log" 2>&1
    else
      timeout -k 10 $((seconds * 2 + 60)) "$kestrel" --data data --persistent "$dir/persistent-$name" "$@" \
        >"$dir/logs/$name.log" 2>&1
    fi
    rc=$?
    line="$name: exit $rc, $(grep -c '^\[error\]' "$dir/logs/$name.log") [error] lines ($*)"
    printf '%s\n' "$line" >"$dir/logs/$name.road"
    echo "coverage: road $line"
  ) &
}

# As tools/run.sh plays it: the bot plays the battle of the match.
road plain --bot --seconds "$seconds"
if has_option --bot; then
  road battle-bot --battle --bot 1 --seconds "$seconds"
else
  road battle --battle --seconds "$seconds"
fi
if has_option --character; then
  # The third sample character's kit: the shield and the thrown charge.
  road battle-shield --battle --bot 1 --character 2000 --round-seconds 24 --seconds "$seconds"
  # The fifth's: the two-sight rifle with its scoped view, and a carbine with its aiming view.
  road battle-scope --battle --bot 1 --character 5100 --seconds "$seconds"
  # The sixth's: the supply pack and the interceptor, then the rope over each of the east wall's
  # ledges, which takes longer rounds.
  road battle-supply --battle --bot 1 --character 5200 --round-seconds 32 --seconds $((seconds + 30))
  # The launcher's: its launched rounds fly, hit and are stopped and ended by the server.
  road battle-launcher --battle --bot 1 --character 6860 --seconds "$seconds"
  # The zone character's: its zone charge is thrown, landed by the server, goes off and its effect ends.
  road battle-zone --battle --bot 1 --character 7300 --round-seconds 16 --seconds "$seconds"
  # The mount character's: its device installed on the map's mount point and taken back.
  road battle-mount --battle --bot 1 --character 7610 --round-seconds 16 --seconds "$seconds"
  # The hatchet character's: its alternate-row weapon swung twice from the panel.
  road battle-alt-weapon --battle --bot 1 --character 7620 --round-seconds 16 --seconds "$seconds"
  # The charge kit's: its heat charge put on a wall and set off, its marker grenade thrown to rest, its sticking
  # charge thrown and set off.
  road battle-charge-kit --battle --bot 1 --character 7700 --round-seconds 16 --seconds "$seconds"
  # The gun operator's: the map's mounted gun stepped up to, fired and left.
  road battle-operate --battle --bot 1 --character 7630 --round-seconds 16 --seconds "$seconds"
  # The surface device's character: its device put down on the free spot in front, the objective value set;
  # the second dropped at its feet, walked away from and picked up again.
  road battle-surface --battle --bot 1 --character 7800 --round-seconds 16 --seconds "$seconds"
  # The target device's character: the opponent's device placed in front of it walked up to and worked.
  road battle-target --battle --bot 1 --character 8100 --round-seconds 16 --seconds "$seconds"
  # The remote-view drone's character: its car left out, looked through from afar through the remote view,
  # the countdown run down, the car walked to and taken back from the hands' switch.
  road battle-drone-remote --battle --bot 1 --character 8000 --round-seconds 16 --seconds "$seconds"
  # The reviver's character: a mate downed beside it, revived with the action key, got up by the server.
  road battle-revive --battle --bot 1 --character 7900 --round-seconds 16 --seconds "$seconds"
  # The two-sided device's character: the device set up on the free spot in front and taken back.
  road battle-two-sided --battle --bot 1 --character 7950 --round-seconds 16 --seconds "$seconds"
  # The board breaker's character: its board put up on the north door, then broken with the board's breaker.
  road battle-board-breaker --battle --bot 1 --character 8200 --round-seconds 16 --seconds "$seconds"
  # The extra gun's character: its reporting second weapon taken into the hands and out, its extra gun taken out
  # with its panel toggle as its timed use, which fires its one shot on the release (twice).
  road battle-extra-gun --battle --bot 1 --character 8210 --round-seconds 16 --seconds "$seconds"
  # The sensor's character: an opponent's sensor on the doorway in front, which the bot walks through.
  road battle-sensor --battle --bot 1 --character 8800 --round-seconds 16 --seconds "$seconds"
fi
if has_option --side; then
  # The client's player on side 2: its viewing device takes a map camera, pans it, moves to the next and leaves.
  road battle-side-two --battle --side 2 --bot 1 --character 1 --rounds 1 --round-seconds 14 --seconds "$seconds"
fi
# A round without a bot: the early strike, the kill replay played through and a mate watched.
road battle-spectate --battle --rounds 1 --round-seconds 20 --seconds "$seconds"
# A match of two short rounds without the bot: the lobby's result comes while the battle is still
# held, so the result showcase builds its models and posts their sounds.
road result-showcase --no-update --rounds 2 --round-seconds 2 --seconds "$seconds"
if has_option --restart; then
  # The settings' restart button pressed once after the sign-in: the session reset and signed in again.
  road restart --no-update --no-match --restart --seconds 30
fi
if has_option --matches; then
  # The second match plays the objective points' mode (its variant session, points and capture).
  road two-matches --bot --matches 2 --seconds $((seconds * 2))
fi
if has_option --hostile-peer; then
  # Bad input from the peers after a normal start: the battle server's messages naming nothing of
  # the battle and its oversized text, then the lobby's malformed, truncated and oversized frames.
  # The lobby's five sessions after the match take longer than the match alone.
  road hostile-peer --battle --bot 1 --hostile-peer --seconds $((seconds + 30))
fi
# Bad input: nothing listening where the lobby should be, a damaged settings
# file, an update server that is not there or damages what it sends, a lobby
# that drops the client.
road no-lobby-server --no-update --lobby 127.0.0.1:9 --seconds 12
road damaged-settings --no-update --seconds 6
road no-update-server --update http://127.0.0.1:9/ --update-timeout 3 --seconds 8
# The update server damages a byte of the resource list, then of a listed file.
road update-corrupt-list --update-fault list --seconds 8
road update-corrupt-file --update-fault file --seconds 8
# The update server answers the version file with a server error, or has no resource list
# (the client retries each request before the update fails).
road update-version-error --update-fault version --seconds 25
road update-no-list --update-fault no-list --seconds 25
# The lobby server drops the client's connection after the sign-in; the client reconnects.
road lobby-drop --no-update --no-match --lobby-drop --seconds 25
# The battle server drops the client's battle connection mid-round; the client reconnects, logs in
# again and plays the match to its end.
road battle-drop --no-update --battle-drop --bot --seconds "$seconds"
if has_option --character; then
  # The objective character's: the objective mode on the depot's objective sites, the round's active sites
  # named, its device put down in one, which then holds it, the device dropped elsewhere and picked up.
  road battle-objective --battle --bot 1 --character 8400 --round-seconds 16 --seconds "$seconds"
fi
# The lobby server keeps closing the client's connections: the reconnect dialog offers its retry
# button, the player presses it and the client starts over and signs in again.
road lobby-drop-retry --no-update --no-match --lobby-drop 5 --seconds 45
# The battle server keeps closing the client's battle connection: at the seventh drop the game flow
# gives up and shows the connection-lost dialog.
road battle-drop-lost --no-update --battle-drop 7 --bot --seconds 45
if has_option --character; then
  # The fourth character's on the short road: its quick-use item used with the rifle kept in hand, its wall
  # brace run to its finish, and its primed grenade held in the hand from its preparation (the server takes
  # the object) and thrown on its release.
  road battle-primed --battle --bot 1 --character 2500 --round-seconds 21 --seconds "$seconds"
fi
# The lobby server drops the client's lobby connection mid-round while the battle link stays: the game
# flow leaves the battle for the sign-in, signs in again, waits out the match and goes on in the lobby.
# With the update peer up, the sign-in flow reports the selected region to it.
road match-lobby-drop --match-lobby-drop --bot --seconds 60
if has_option --character; then
  # The entry kinds character's: a kit entry with only its agent hook, two that reuse its rifle, a kept
  # mount device with its mode listener and a second entry item with its own.
  road battle-entry-kinds --battle --bot 1 --character 8900 --rounds 2 --round-seconds 16 --seconds "$seconds"
  # The burst character's: a carbine firing three shots a pull and a second gun firing two.
  road battle-burst --battle --bot 1 --character 8500 --round-seconds 16 --seconds "$seconds"
fi
if has_option --strike-lead; then
  # The client's player on side 2 falls with time left in the round: after its kill replay it asks for a
  # map camera to watch through as a dead player, and the server puts it in.
  road battle-side-two-dead --battle --side 2 --bot 1 --rounds 1 --strike-lead 10 --seconds "$seconds"
fi

if has_option --peer-players; then
  # The bot alone with the server's players of neither side, on another seed: the battle with no peer players.
  road battle-no-peers --battle --bot 3 --rounds 2 --round-seconds 21 --peer-players 0 --character 1 --seconds "$seconds"
fi
if has_option --no-lobby; then
  # No lobby server contacted: the client reaches its lobby scene without signing in.
  road no-lobby --no-update --no-lobby --seconds 6
fi
if has_option --character; then
  # The sensor dart's character: its dart thrown, taking the orientation of the first surface it meets.
  road battle-dart --battle --bot 1 --character 9100 --round-seconds 16 --seconds "$seconds"
fi
if has_option --ui-trace; then
  # A short match with each interface view's opening, hiding and closing printed, and every info line written.
  road ui-trace --no-update --rounds 2 --round-seconds 2 --ui-trace --verbose --seconds "$seconds"
fi
if has_option --session-end; then
  # The lobby ends the signed-in session as when the account signs in elsewhere: the client forgets the
  # lobby's address, the game flow shows the session-lost dialog, and the player's retry starts over.
  road session-end --no-update --no-match --session-end --seconds 40
fi
if has_option --character; then
  # The stance character's: stance keys pressed half-way through a change, a sprint off a ledge and a
  # crouched walk off it, and turns on the rope; the strike finds it lying.
  road battle-stances --battle --bot 1 --character 9000 --rounds 1 --seconds "$seconds"
fi

if has_option --battle-server; then
  # Bad input: nothing listening where the lobby's match names the battle server; the
  # battle channel's connect fails and the channel stays for another attempt.
  road no-battle-server --no-update --battle-server 127.0.0.1:9 --bot --seconds 10
fi
if has_option --character; then
  # The removal character's: its toxin remover's button is made with the character and follows the
  # character's removal target each frame.
  road battle-removal --battle --bot 1 --character 9500 --rounds 1 --round-seconds 16 --seconds "$seconds"
fi

if has_option --no-name; then
  # An account with no name yet: the lobby's status sends the client back to its entry screen.
  road no-name --no-update --no-match --no-name --verbose --seconds 30
fi

if has_option --matches; then
  # Three short matches: the second's end screen watched until its showcase names its first player, the
  # third's points within the tier watched on the experience page.
  road three-matches --no-update --rounds 1 --round-seconds 12 --matches 3 --bot --seconds 300
fi

if has_option --lobby-stall; then
  # A lobby that does not answer the first sign-in: the game flow's watchdog offers a retry, which signs in.
  road lobby-stall --no-update --no-match --lobby-stall --seconds 25
fi

# The update server's release needs a newer application: the view shows its store button, which the
# player presses, and the update ends there.
road update-app --update-fault app --seconds 10
if has_option --bot-plan; then
  # The charge kit's heat charge put on the wall and taken back again: its recall walk, action and end.
  road battle-charge-takeback --battle --bot 1 --character 7700 --bot-plan data/bots/stint-takeback.json \
    --round-seconds 16 --seconds "$seconds"
fi

if has_option --room-events; then
  # A signed-in player's room as the lobby tells it: its own room, the open rooms, a mate invited who
  # joins, changes, takes the room over and leaves, and the room closing.
  road room-events --no-update --no-match --room-events --seconds 12
fi

if has_option --bot-plan; then
  # The bot looks down and taps the control view's mark button: the mark goes on the map, the server
  # puts it on every player's markers.
  road battle-mark --battle --bot 1 --character 1 --bot-plan data/bots/marker.json --rounds 1 --round-seconds 12 --seconds "$seconds"
fi

if has_option --prep-seconds; then
  # A round with a long preparation: the preparation's countdown announces its last seconds and the
  # notices show the start's countdown before the play.
  road battle-prep --battle --bot 1 --rounds 1 --prep-seconds 17 --round-seconds 16 --seconds "$seconds"
fi

if has_option --strike-lead; then
  # The client's death timed so that its kill replay takes back the scene's own changes: the zone kit's
  # trigger zone, effect, sound and state, and the entry kit's prop breaks and static piece hits.
  road battle-zone-replay --battle --bot 1 --character 7300 --round-seconds 16 --strike-lead 9 --seconds "$seconds"
  road battle-entry-replay --battle --bot 1 --character 8900 --rounds 2 --round-seconds 16 --strike-lead 8 \
    --seconds "$seconds"
fi

if has_option --app-events; then
  # The application's life on the device once signed in: notifications allowed, the push service's
  # registration, a push and the game's reminder shown and opened, a trip to the background, and links
  # that open the game, then the store's product answer and earlier purchases going on; the invite
  # scanner's torch button tapped on in the dark and off in the light.
  road app-events --no-update --no-match --app-events --seconds 20
fi

if has_option --strike-kind; then
  # The client's player falls to a kill of the kind shown through its own proxy: the kill replay's killer
  # camera hands its view to a clip shot from the place the kill came from, cut short by the replayed fall.
  road battle-proxy-kill --battle --bot 1 --rounds 1 --strike-lead 10 --strike-kind 8 --seconds "$seconds"
fi

if has_option --lobby-tour; then
  # The lobby without a match: the player reopens the heads-up layout editor, nudges and resets its
  # widgets, taps close with the reset unsaved and saves from the editor's question; then opens the
  # settings from the voice status and leaves them by their close button and by a tap beside them;
  # a message box's button runs its action; last a finger turns the lobby card's character preview.
  # The sample scripts also send their own room, query, report and rotating table requests.
  road lobby-tour --no-update --no-match --ui-trace --verbose --lobby-tour --seconds 25
fi

if has_option --no-network; then
  # The device starts with nothing reachable: the SDK's start waits for the network, its alert's Retry
  # pressed once while still offline and once with the network back.
  road no-network --no-update --no-match --no-network --seconds 12
fi

if has_option --party-refusal; then
  # The lobby refuses the party panel's seat move with a result code, whose hint the client shows.
  road party-refusal --no-update --no-match --party-refusal --seconds 14
fi

if has_option --battle-hooks; then
  # The scripts' hooks into a running battle of the objective points' mode: a forced move direction
  # with the look input off, the control layouts, the map view put away, the map's gate switched off,
  # the points asked to run again, cues and a board of pooled items, until the scripts' timer hands
  # the player back.
  road battle-hooks --battle --rounds 1 --round-seconds 12 --battle-hooks --seconds "$seconds"
fi

if has_option --character; then
  # The tool kinds' character: a tool shown in four model variants with its companion, two items on the
  # character's entity, two sub-item tools sharing a companion, a timed-use and a linked-object tool and the
  # plain tool kinds, made with the character and gone with it; an opponent of the same kit holds its tool out.
  road battle-tool-kinds --battle --bot 1 --character 9600 --rounds 1 --round-seconds 16 --seconds "$seconds"
fi
if has_option --bot-plan; then
  # The stance character's player throws its rope at the ledge and calls the throw off with the action key
  # while it is under way: the character goes back to where it stood and stands up.
  road battle-rope-cancel --battle --bot 1 --character 9000 --bot-plan data/bots/wryneck.json --rounds 1 \
    --round-seconds 20 --seconds "$seconds"
fi
if has_option --auto-rope; then
  # With the automatic action on, the stance character's player sprints at the ground rope point with its
  # rope stowed, and the rope throws by itself.
  road battle-auto-rope --battle --bot 1 --character 9000 --bot-plan data/bots/wryneck-auto.json --auto-rope \
    --rounds 1 --round-seconds 20 --seconds "$seconds"
fi
if has_option --down-forms; then
  # Near the last round's end the server's downed notices take the client's player from the knock-down
  # into each downed form, from each into the others and up again from each.
  road battle-down-forms --battle --bot 1 --rounds 2 --round-seconds 16 --down-forms --seconds "$seconds"
fi

if has_option --room-match; then
  # A match the player's room plays in the room: the members' entries change, the scripts end the match
  # at the lobby's result, the results view gives way to the room view and the room's roster comes again.
  road room-match --no-match --room-match --seconds 24
fi

if has_option --mid-round-join; then
  # A player of the client's side joins the first round's play; the client's death replay rewinds over
  # the join, so the session holds the joined player out (its character and commands kept) and brings it back.
  road battle-mid-join --battle --bot 1 --rounds 1 --mid-round-join --seconds "$seconds"
fi

if has_option 'app|redirect'; then
  # The update server moved its version file: the old one points at the new place, where the update reads it.
  road update-redirect --update-fault redirect --no-match --seconds 15
fi

if has_option --marked-mode; then
  # The lobby's match in the marked-player mode: a teammate reaches the ready step with the player and
  # the scripts mark it done; the player volunteers to be the marked player and withdraws again, each
  # answered by the lobby, before the match starts.
  road marked-mode --no-update --rounds 1 --round-seconds 8 --marked-mode --bot --verbose --seconds 60
fi

if has_option --rank-placement; then
  # A player not yet placed: the first match's result keeps it unranked, the second places it in the
  # first tier, the third gains it a star with the bar full; each rank change plays to its end.
  road rank-placement --no-update --rounds 1 --round-seconds 2 --matches 3 --rank-placement --verbose --seconds 300
fi

if has_option --culling; then
  # The renderer culling on before the battle: the probe's camera, rays and job runner, the culled
  # renderers' hide, the occlusion zone's hide; then off again with every character view shown.
  road battle-culling --battle --bot 1 --rounds 1 --round-seconds 16 --culling --seconds "$seconds"
fi

if has_option --peers-lie; then
  # The server's players lie down at every second stop of their routes: the other characters' bodies
  # check for the room a lying body needs behind them.
  road battle-peers-lie --battle --bot 1 --peers-lie --round-seconds 16 --seconds "$seconds"
fi

if has_option --bot-plan; then
  # The surface device aimed at the sky first: no free spot, so the placement is given up.
  road battle-surface-cancel --battle --bot 1 --character 7800 --bot-plan data/bots/stilt-cancel.json \
    --rounds 1 --round-seconds 16 --seconds "$seconds"
  # The target device's character leans and aims before it walks to the device, so an opponent sees it
  # early: only a kit that holds the grenade throws one at it.
  road battle-target-early --battle --bot 1 --character 8100 --bot-plan data/bots/knot-early.json \
    --rounds 1 --round-seconds 16 --seconds "$seconds"
fi

if has_option --control-modes; then
  # The control settings' other button modes: the bot taps each lean button on and off, and taps the
  # aim button, held only while down.
  road control-modes --battle --bot 1 --bot-plan data/bots/control-modes.json --control-modes --rounds 1 --round-seconds 12 \
    --seconds "$seconds"
fi

if has_option --result-actions; then
  # On the match result pages the player taps the tab bar's action button, which the lobby answers.
  road result-actions --no-update --rounds 1 --round-seconds 2 --result-actions --verbose --seconds "$seconds"
fi

if has_option --variant-b; then
  # The objective points' second mode, whose session opens its own set of views.
  road variant-b --battle --bot 1 --variant-b --rounds 1 --round-seconds 12 --seconds "$seconds"
  # The same mode without the bot: the player falls, and while the spectate panel is up an enemy falls
  # too; its marker points to it from the screen's edge.
  road variant-b-spectate --battle --variant-b --rounds 1 --round-seconds 20 --seconds "$seconds"
fi

if has_option --skip-replay; then
  # The player skips the kill replay by its button as soon as the replay's view shows.
  road replay-skip --battle --bot 1 --rounds 1 --round-seconds 12 --skip-replay --seconds "$seconds"
fi

if has_option --bot-plan; then
  # The shield's character aims its shield at the warehouse's south wall from close by: the placement's
  # boxes overlap the wall, and the search pushes them sideways.
  road battle-shield-wall --battle --bot 1 --character 2000 --bot-plan data/bots/shield-wall.json --rounds 1 \
    --round-seconds 16 --seconds "$seconds"
fi

if has_option --break-watched-camera; then
  # On side two the server breaks the map camera the client's player watches through: the client
  # leaves the broken camera by itself.
  road battle-side-two-camera-break --battle --side 2 --bot 1 --character 1 --rounds 1 --round-seconds 14 \
    --break-watched-camera --seconds "$seconds"
fi

if has_option --peer-tools; then
  # The peer's players set their interceptor and wire down near the client and take them back.
  road peer-tools --battle --bot 1 --rounds 1 --round-seconds 14 --peer-tools --seconds "$seconds"
fi

if has_option --look-tracking; then
  # The look assist tracks its target all the time: searched once per interval, dropped on move input.
  road battle-look-tracking --battle --bot 1 --rounds 1 --round-seconds 16 --look-tracking --seconds "$seconds"
fi

if has_option --battle-drop-unknown; then
  # Bad input: mid-round the battle server sends a message of a kind the client has no handler for, then
  # drops the link; the client refuses the message, reads no further and comes back as after a drop.
  road battle-drop-unknown --no-update --rounds 2 --round-seconds 6 --battle-drop-unknown --seconds 60
fi

if has_option --bot-plan; then
  # The target device's character walks up to the opponent's device and away, then back to work it.
  road battle-target-leave --battle --bot 1 --character 8100 --bot-plan data/bots/knot-leave.json \
    --rounds 1 --round-seconds 16 --seconds "$seconds"
  # The primed grenade's character walks up to the wall it could brace and away, then holds its grenade
  # primed past the end of its life: nothing is thrown, so the client withdraws the grenade.
  road battle-primed-withdraw --battle --bot 1 --character 2500 --bot-plan data/bots/plover-withdraw.json \
    --rounds 1 --round-seconds 21 --seconds "$seconds"
fi

if has_option 9700; then
  # The placeable kinds' character: a device of the plain placeable kind, the deployable gun and a plain item
  # made with the character, the device held out over the floor in front, where the plain kind finds no
  # placement of its own.
  road battle-placeable-kinds --battle --bot 1 --character 9700 --rounds 1 --round-seconds 16 --seconds "$seconds"
fi

if has_option --scene-tour; then
  # The scripts take the scene flow to the idle state, through the transition to the battle scene and
  # through it again back to the lobby.
  road scene-tour --no-update --no-match --scene-tour --verbose --seconds 40
fi

if has_option --wound-watched-mates; then
  # A round without the bot: once the player is down and watches a mate, the server wounds the
  # mates, and the watched one's hits are seen from its place.
  road spectate-mate-hit --battle --rounds 1 --round-seconds 30 --wound-watched-mates --seconds "$seconds"
fi

if has_option --bot-plan; then
  # The second character's thrown charge thrown and, before it is set off, walked up to and taken back.
  road battle-thrown-takeback --battle --bot 1 --character 3 --bot-plan data/bots/marten-takeback.json \
    --rounds 1 --round-seconds 20 --seconds "$seconds"
fi

if has_option --match-recheck; then
  # The lobby drops the player's connection once it holds the player in its match: the session check
  # after the new sign-in waits for the match's assignment.
  road match-recheck --match-recheck --bot --rounds 1 --round-seconds 8 --seconds "$seconds"
fi

if has_option no-length; then
  # The update server tells no file's size: each file is fetched whole.
  road update-no-length --update-fault no-length --no-match --seconds 15
fi

if has_option --dart-pickup; then
  # The dart kit's pick-up: the sensor device the server lays in front of the player walked up to and taken back.
  road battle-dart-pickup --battle --bot 1 --character 9100 --bot-plan data/bots/lapwing-pickup.json --dart-pickup \
    --rounds 1 --round-seconds 16 --seconds "$seconds"
fi

if has_option --device-notice; then
  # The placeable device kit's notice: two of its devices announced out, put in place from the item's pool
  # and given back to it.
  road battle-device-notice --battle --bot 1 --character 9700 --device-notice --rounds 1 --round-seconds 16 \
    --seconds "$seconds"
fi

if has_option --target-contest; then
  # The target device's work contested: the server sets the objective back as the first work begins, the
  # work is handed back, and the second runs to its end.
  road battle-target-contest --battle --bot 1 --character 8100 --bot-plan data/bots/knot-contest.json \
    --target-contest --rounds 1 --round-seconds 16 --seconds "$seconds"
fi

if has_option --strike-lead; then
  # The client's player is struck down early in the round's play, after a long preparation: its death's
  # replay rewinds to the play's start, over the buffs the round begins with.
  road battle-early-replay --battle --bot 1 --rounds 1 --prep-seconds 3 --round-seconds 10 --strike-lead 7 \
    --seconds "$seconds"
fi

if has_option --peer-tools; then
  # The peer's players set their tools down and the client's player is struck down while the interceptor
  # stands: the death's replay takes the physics object the server spawned for it back.
  road peer-tools-replay --battle --bot 1 --rounds 1 --round-seconds 14 --peer-tools --strike-lead 6 \
    --seconds "$seconds"
fi

if has_option --repeat-removals; then
  # Bad input: the server repeats the removal of the client's released thrown charge in the two other
  # modes; the client finds nothing left to remove.
  road repeat-removals --battle --bot --rounds 2 --round-seconds 21 --repeat-removals --seconds 100
fi

if has_option --bot-plan; then
  # The scout drone driven with a tap of the jump key on the way (the car jumps, falls and lands) and
  # its scan key let go before the scan ends (the scan is cancelled).
  road battle-drone-hop --battle --bot 1 --character 8000 --bot-plan data/bots/whimbrel-hop.json \
    --rounds 1 --round-seconds 16 --seconds "$seconds"
fi

if has_option --board-break-reports; then
  # An opponent playing the board's kit breaks the peer's board: its break action is relayed first, and the
  # client replays it with the board's linked breaker to its end.
  road battle-board-break-report --battle --bot 1 --board-break-reports --rounds 1 --round-seconds 16 \
    --seconds "$seconds"
fi

if has_option --drone-shot-driven; then
  # An opponent shoots down the scout drone car while the player drives it: the lost car's view is left
  # after the loss delay.
  road battle-drone-shot-driven --battle --bot 1 --character 8000 --bot-plan data/bots/whimbrel-shot.json \
    --drone-shot-driven --rounds 1 --round-seconds 16 --seconds "$seconds"
fi

if has_option --strike-after-wire; then
  # The shield kit's death struck as its wire is laid, so that its kill replay takes back the laid wire and
  # the scene's tweens.
  road battle-shield-replay --battle --bot 1 --character 2000 --round-seconds 24 --strike-after-wire 0 --seconds "$seconds"
fi

if has_option --bot-plan; then
  # The stance character's player takes its rope out at the ledge's rope point and turns away in the same
  # moment: the rope is out with no rope point in view and goes back for the slot item.
  road battle-rope-no-target --battle --bot 1 --character 9000 --bot-plan data/bots/wryneck-ready.json --rounds 1 \
    --round-seconds 20 --seconds 40
fi

if has_option --bot-plan; then
  # The scout drone held still while its jump key is tapped: the car jumps from rest and lands.
  road battle-drone-still-hop --battle --bot 1 --character 8000 --bot-plan data/bots/whimbrel-still.json \
    --rounds 1 --round-seconds 16 --seconds "$seconds"
fi

if has_option --down-forms; then
  # The server's downed notices find the client's player on the map's mounted gun: it goes down from the gun.
  road battle-down-on-gun --battle --bot 1 --character 7630 --bot-plan data/bots/sanderling-stay.json --down-forms \
    --rounds 1 --round-seconds 16 --seconds "$seconds"
fi

if has_option --down-forms; then
  # The server's downed notices find the stance character's player hanging on its rope: it goes down
  # from the rope.
  road battle-down-on-rope --battle --bot 1 --character 9000 --bot-plan data/bots/phalarope-hang.json --down-forms \
    --rounds 1 --seconds "$seconds"
fi

if has_option --drone-disabled; then
  # A disabling effect put on the client's player while it drives its scout drone: past the effect's leave
  # delay the client reports the blocked drive and leaves the drone.
  road battle-drone-disabled --battle --bot 1 --character 8000 --bot-plan data/bots/whimbrel-long.json --drone-disabled \
    --rounds 1 --round-seconds 16 --seconds "$seconds"
fi

if has_option --character; then
  # The second-hand gun's character: it starts with its carbine in the hands and the sidearm in use beside
  # them, whose controller checks every frame for a waiting switch; the slot switches and the round's
  # revive take the pair again. The server opens both use windows of its kit's item.
  road battle-in-use --battle --bot 1 --character 9800 --rounds 2 --round-seconds 16 --seconds "$seconds"
fi

if has_option --hum-effect; then
  # The server's timed effect on the player is the hum: its motion speed row and the screen's effect level.
  road battle-hum-effect --battle --bot 1 --hum-effect --rounds 1 --round-seconds 16 --seconds "$seconds"
fi

# A user's interrupt in the middle of the match's battle: the run stops with its summary, and no
# script call is cut short.
road battle-interrupt --no-update --bot --seconds "$seconds"

# Command lines the program refuses: a character it does not have, and two roads that cannot be combined.
road bad-character --character 4242 --seconds 5
road bad-combination --lobby-drop --battle --seconds 5

if has_option --bot-plan; then
  # The gun operator fires the mounted gun dry: it reloads by itself, and on the key with a strike.
  road battle-operate-dry --battle --bot 1 --character 7630 --bot-plan data/bots/sanderling-long.json --rounds 1 \
    --seconds "$seconds"
fi

if has_option --server-closing; then
  # The lobby says its service is closing while the player is in the lobby: the party's slots are emptied.
  road server-closing --no-update --no-match --server-closing --seconds 12
fi

if has_option --lobby-burst; then
  # A burst of lobby pushes ten times the client's receive queue: reading stops at its bound and goes on.
  road lobby-burst --no-update --no-match --lobby-burst --seconds 30
fi

if has_option --strike-lead; then
  # A longer preparation and the strike a second into the play: the death's replay takes back an
  # opponent's device placement too.
  road battle-early-undo --battle --bot 1 --rounds 1 --prep-seconds 6 --round-seconds 10 --strike-lead 9 \
    --seconds "$seconds"
fi

if has_option --peer-throw; then
  # A player of the server's throws its grenade at each round's play start through the throw notice: the
  # client makes the object in that character's hands and plays its throw.
  road battle-peer-throw --battle --bot 1 --peer-throw --rounds 2 --round-seconds 16 --seconds "$seconds"
fi

if has_option --control-modes; then
  # The toggling lean buttons tapped left, right and left again: the character leans straight across
  # from one side to the other before it stands upright.
  road battle-lean-across --battle --bot 1 --bot-plan data/bots/dipper.json --control-modes --rounds 1 \
    --round-seconds 12 --seconds "$seconds"
fi

if has_option --notice-flood; then
  # The server floods the client with more empty notices than its receive queue holds: reading stops and resumes.
  road battle-notice-flood --battle --bot 1 --notice-flood --rounds 1 --round-seconds 16 --seconds "$seconds"
fi

if has_option --rank-loss; then
  # A ranked match lost from the second tier: the rank change plays the tier's way down to the first tier's top.
  road rank-loss --no-update --rounds 1 --round-seconds 2 --rank-loss --verbose --seconds "$seconds"
fi

if has_option --result-linger; then
  # The player looks at the battle's end screen for a while: the scripts hear the result's notice meanwhile.
  road result-linger --no-update --rounds 1 --round-seconds 2 --result-linger 8 --verbose --seconds "$seconds"
fi

if has_option --variant-b; then
  # The objective points' second mode from the second side: the object marker view asks each point whether
  # that side is shown it and draws its icon form.
  road variant-b-side-two --battle --side 2 --bot 1 --variant-b --rounds 1 --round-seconds 12 --seconds "$seconds"
fi

if has_option --prep-items; then
  # The loadout step offers items of both item types, and the player equips another item from its cell.
  road prep-items --no-update --rounds 1 --round-seconds 8 --prep-items --bot --verbose --seconds "$seconds"
fi

if has_option --side-values; then
  # At the preparation's last step the sample scripts confirm both sides' values in the match report.
  road side-values --no-update --rounds 1 --round-seconds 8 --side-values --bot --verbose --seconds "$seconds"
fi

if has_option --trickled-start; then
  # The server's opening goes a few bytes at a time: the client's decoder resumes each message where its bytes ran out.
  road battle-trickled-start --battle --bot 1 --trickled-start --rounds 1 --round-seconds 12 --seconds "$seconds"
fi

if has_option --bot-plan; then
  # The gun operator turns the mounted gun past its reach both ways: the look stops at the gun's sides.
  road battle-operate-turn --battle --bot 1 --character 7630 --bot-plan data/bots/sanderling-turn.json --rounds 1 \
    --round-seconds 16 --seconds "$seconds"
fi

if has_option --window-refused; then
  # The battle server turns the stance character's window entry away: it goes back onto the rope.
  road battle-window-refused --battle --bot 1 --character 9000 --rounds 1 --window-refused --seconds "$seconds"
fi

if has_option --bot-plan; then
  # The target device's character shoots the yard's camera: its target tracker hears the prop destroyed.
  road battle-target-camera --battle --bot 1 --character 8100 --bot-plan data/bots/knot-camera.json \
    --rounds 1 --round-seconds 12 --seconds "$seconds"
fi

if has_option --bot-plan; then
  # The mount character lets its device go aimed at the sky first: no mount point, the hands go back; then it
  # mounts the device on the point in front.
  road battle-mount-nowhere --battle --bot 1 --character 7610 --bot-plan data/bots/godwit-sky.json \
    --rounds 1 --round-seconds 12 --seconds "$seconds"
fi

if has_option --late-board-answer; then
  # The server answers the client's board install once the build has run: the client's own build runs to its end.
  road battle-late-board --battle --bot 1 --character 3 --bot-plan data/bots/marten-board.json --late-board-answer \
    --rounds 1 --round-seconds 14 --seconds "$seconds"
fi

if has_option refused-bytes; then
  # The update server tells the first file's size and not the second's, but answers every request
  # for the bytes of either with a server error: the range requests and the whole-file request are
  # retried, then the update fails with the server's answer.
  road update-refused-bytes --update-fault refused-bytes --seconds 40
fi

if has_option --results-roster; then
  # The room's match again, with the lobby's roster while the results view is up: the preparation view
  # takes over and fills its loadout from the roster.
  road results-roster --no-match --room-match --results-roster --seconds 24
fi

if has_option --bot-plan; then
  # The scout drone driven while the character's own crouch, prone and lean keys are tapped: the viewing device
  # in the hands answers for its stances, and the character crouches and lies down with the device held.
  road battle-drone-stances --battle --bot 1 --character 8000 --bot-plan data/bots/whimbrel-watch.json \
    --rounds 1 --round-seconds 16 --seconds "$seconds"
fi

if has_option --carry-at-strike; then
  # The server's carrier takes up its object as the strike on the client's player begins: the death's
  # replay takes the carry and its release back before it plays them again.
  road battle-carry-replay --battle --bot 1 --rounds 1 --prep-seconds 6 --round-seconds 10 --strike-lead 9 \
    --carry-at-strike --seconds "$seconds"
fi

if has_option --down-forms; then
  # The player walks forward with the quiet-walk key held while standing, then stands still; the server's
  # downed notices find it standing.
  road battle-down-standing --battle --bot 1 --bot-plan data/bots/stand-down.json --down-forms \
    --rounds 1 --round-seconds 16 --seconds "$seconds"
fi

if has_option --bot-plan; then
  # The extra gun's toggle held on with the gun in hand (it waits ready), then pressed on the run: let go
  # while sprinting, the shot waits for the hands.
  road battle-extra-ready --battle --bot 1 --character 8210 --bot-plan data/bots/dowitcher-ready.json --rounds 1 \
    --round-seconds 16 --seconds "$seconds"
  # The scout drone driven while the character's own sprint key is held: the viewing device in the hands
  # answers whether the character may run, and it runs.
  road battle-drone-run --battle --bot 1 --character 8000 --bot-plan data/bots/whimbrel-run.json --rounds 1 \
    --round-seconds 16 --seconds "$seconds"
fi

if has_option --strike-relays; then
  # Just before the strike on the client's player the server relays the striker's doings, and the zone
  # character's carrier picks its object up: the death's replay takes each back, the pick-up's object too.
  road battle-strike-relays --battle --bot 1 --character 7300 --rounds 1 --prep-seconds 6 --round-seconds 10 \
    --strike-lead 9 --carry-at-strike --strike-relays --seconds "$seconds"
fi

if has_option --bot-plan; then
  # The contact-slot kit's player walks round to the east wall's rope point and away again: its basic item's
  # button passes the rope point's coming and going on to the item's controller.
  road battle-contact-rope --battle --bot 1 --character 9700 --bot-plan data/bots/shoveler-rope.json \
    --rounds 1 --round-seconds 24 --seconds "$seconds"
fi

if has_option --bot-plan; then
  # The scout drone's jump key tapped a second time while the car is still up from the first: the car
  # has no second jump, so it jumps once.
  road battle-drone-rehop --battle --bot 1 --character 8000 --bot-plan data/bots/whimbrel-rehop.json \
    --rounds 1 --round-seconds 16 --seconds "$seconds"
fi

if has_option --activity-rewards; then
  # The lobby's activities hold the daily slots and the main activity, some entries with more than one
  # reward: the page orders them, and the main activity's notice goes ahead of the recommended one's.
  road activity-rewards --no-update --no-match --activity-rewards --seconds 14
fi

if has_option --down-lying-down; then
  # The player lies down from standing, and the server knocks it down on the way: it falls from the lying
  # down, and the server gets it up again.
  road battle-down-lying-down --battle --bot 1 --bot-plan data/bots/lie-down.json --down-lying-down \
    --rounds 1 --round-seconds 16 --seconds "$seconds"
fi
if has_option --down-getting-up; then
  # The player lies down and gets up again, standing in the first round and to a crouch in the second;
  # the server knocks it down on its way up each time.
  road battle-down-getting-up --battle --bot 1 --bot-plan data/bots/get-up.json --down-getting-up \
    --rounds 2 --round-seconds 14 --seconds "$seconds"
fi

if has_option --bot-plan; then
  # The extra gun's character plays the default plan's rounds: it lies down, climbs the anchor, enters the
  # rope and the window and vaults, and each time the movement holds its extra gun's toggle shut.
  road battle-extra-gun-moves --battle --bot 1 --character 8210 --bot-plan data/bots/default.json --rounds 2 \
    --round-seconds 18.5 --seconds "$seconds"
fi

if has_option --bot-plan; then
  # The supply character walks up to the west wall and puts its interceptor against it: the wall's search
  # and its tests while placing, and the server mounts it there.
  road battle-interceptor-wall --battle --bot 1 --character 5200 --bot-plan data/bots/supply-wall.json \
    --rounds 1 --round-seconds 16 --seconds "$seconds"
fi

if has_option --service-closed; then
  # The lobby closes its service to the player mid-round (status 2): the game flow sends the player from the
  # battle to the sign-in, the session is still up, and the player waits out the match in the lobby.
  road service-closed --service-closed --bot --seconds 60
fi

if has_option --fell-watched-mates; then
  # A round without the bot: the player is down and watches its mates, whom the server shoots down one
  # after another; the last one's fall gets the death camera, and control comes back after it.
  road spectate-mates-felled --battle --rounds 1 --round-seconds 30 --fell-watched-mates --verbose --seconds "$seconds"
fi

if has_option --tester-tools; then
  # A developer build's course in the lobby without a match: the start-up places the debug prefab, and the
  # host plays a tester at its quality, memory, device, command, lobby request and message test panels and
  # at the log console, and starts and stops the repeat-call panel; the lobby's reconnect is the last command.
  road tester-tools --no-update --no-match --tester-tools --seconds 30
fi

if has_option --walker-scene; then
  # A developer's test scene in place of the start-up: the first-person walker (its start brings up the
  # resource manager and the tables) walked by keyboard and mouse through its postures and off four ledges.
  road walker-scene --walker-scene --seconds 30
fi

if has_option --bot-plan; then
  # The scout drone's view turned and tilted down while it is driven (the look asks its gun's recoil to
  # take the downward turn), then the car looked through from afar and taken back.
  road battle-drone-peek --battle --bot 1 --character 8000 --bot-plan data/bots/whimbrel-peek.json \
    --round-seconds 16 --seconds "$seconds"
fi

if has_option --peer-kit-item; then
  # An opponent plays the fourth character's kit and now and then takes its wall brace out: the client's
  # view of that player holds the brace in its hands and turns its posture layers as the player crouches.
  road battle-peer-brace --battle --bot 1 --character 2500 --round-seconds 21 --peer-kit-item 2502 --seconds "$seconds"
fi

if has_option --strike-after-breaks; then
  # The player sprints off the loading dock, its shots break a block of the yard wall and the camera
  # behind it, and the strike that follows drops it at once: its death's replay takes the block hit
  # and the camera's break back.
  road battle-replay-breaks --battle --bot 1 --bot-plan data/bots/ledge-breaks.json --rounds 1 \
    --strike-after-breaks 0.3 --seconds "$seconds"
fi
wait
roads=()
for name in "${road_names[@]}"; do
  roads+=("$(cat "$dir/logs/$name.road" 2>/dev/null || echo "$name: did not finish")")
done

echo "coverage: writing the report ..."
mkdir -p "$dir/html"
if ! gcovr -r . --object-directory "$dir" --filter 'src/' --gcov-ignore-parse-errors \
       --json "$dir/coverage.json" --html-details "$dir/html/index.html" >"$dir/logs/gcovr.log" 2>&1; then
  tail -n 20 "$dir/logs/gcovr.log" >&2
  echo "coverage: gcovr failed (log: $dir/logs/gcovr.log)" >&2
  exit 1
fi
printf '%s\n' "${roads[@]}" >"$dir/roads.txt"
python3 tools/coverage.py "$dir/coverage.json" --roads "$dir/roads.txt" --allow tools/coverage-allow.txt \
  --out "$dir/report.txt" || exit 1
echo "coverage: $dir/report.txt, $dir/html/index.html"
