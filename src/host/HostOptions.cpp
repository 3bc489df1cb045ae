/*
 * Turns the command line into one HostOptions value or one error text, and holds the help text and
 * the choice of the character a match is played with. The parser first reads the arguments from
 * left to right: a name is looked up in the table of plain switches, then in a chain of branches
 * that check and store values. When the whole line has been read, the rules on combinations run on
 * the finished options: a table of refusals first, then separate checks for needs and conditional
 * clashes. The first failure ends the parse with an empty optional and its message, so the caller
 * gets a complete, checked set or nothing. The small number and endpoint parsers write their
 * results on success alone, which lets them fill option fields directly.
 */
#include "host/HostOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace kestrel::host {

// Returns one string literal with static storage, so the caller neither copies nor frees it. The
// text is written by hand and not built from the tables below: an option added to the switch table
// or to the parser's branches shows up in the help once it is also written here, in the synopsis
// and in the descriptions.
const char* HostUsage() {
  // Adjacent literals are joined at compile time, so a row ends where its own \n stands; a row
  // without one would run into the next. Ranges and defaults quoted in the text, such as 1 to 99
  // rounds, repeat limits that the parser's branches hold as numbers and have to be changed
  // together with them.
  return "usage: kestrel [--frames N] [--seconds S] [--data DIR] [--update URL | --no-update]\n"
         "               [--update-timeout S] [--update-fault list|file|version|no-list|app|redirect|no-length|refused-bytes] [--lobby HOST:PORT | --no-lobby]\n"
         "               [--battle] [--battle-server HOST:PORT | --serve-battle PORT]\n"
         "               [--rounds N] [--round-seconds S] [--strike-lead S] [--strike-after-wire S] [--strike-kind K] [--peer-players N] [--side N] [--seed N] [--no-match]\n"
         "               [--prep-seconds S] [--matches N] [--lobby-drop [N]] [--battle-drop [N]] [--match-lobby-drop]\n"
         "               [--session-end] [--lobby-stall] [--no-name] [--server-closing] [--lobby-burst] [--restart] [--room-events] [--room-match] [--results-roster] [--hostile-peer]\n"
         "               [--app-events] [--lobby-tour] [--scene-tour] [--no-network] [--party-refusal] [--battle-hooks] [--culling]\n"
         "               [--marked-mode] [--rank-placement] [--rank-loss] [--control-modes] [--auto-rope] [--result-actions] [--variant-b] [--skip-replay]\n"
         "               [--peers-lie] [--break-watched-camera] [--wound-watched-mates] [--mid-round-join] [--peer-tools] [--down-forms]\n"
         "               [--look-tracking] [--battle-drop-unknown] [--match-recheck] [--dart-pickup] [--device-notice]\n"
         "               [--target-contest] [--repeat-removals]\n"
         "               [--board-break-reports] [--drone-shot-driven] [--drone-disabled] [--hum-effect] [--peer-throw]\n"
         "               [--notice-flood] [--result-linger S] [--prep-items] [--side-values]\n"
         "               [--trickled-start] [--window-refused] [--late-board-answer] [--carry-at-strike]\n"
         "               [--strike-relays]\n"
         "               [--activity-rewards]\n"
         "               [--down-lying-down] [--down-getting-up]\n"
         "               [--service-closed]\n"
         "               [--fell-watched-mates]\n"
         "               [--tester-tools]\n"
         "               [--walker-scene]\n"
         "               [--peer-kit-item SLOT]\n"
         "               [--strike-after-breaks S]\n"
         "               [--bot [SEED]] [--bot-plan FILE] [--character ID]\n"
         "               [--persistent DIR] [--verbose] [--ui-trace] [--help]\n"
         "  --frames N    stop after N frames (0 starts and stops at once). Frames run\n"
         "                at the quality setting's rate (60 a second with the sample\n"
         "                settings, 30 before the quality module starts); the start-up\n"
         "                runs in frames too: the lobby is reached after about 75 frames\n"
         "                with --no-update and about 120 with the loopback update, so a\n"
         "                smaller N stops (cleanly) before the lobby\n"
         "  --seconds S   stop after S seconds of real time\n"
         "  --data DIR    sample data folder (default: data)\n"
         "  --update URL  update server root address (default: a loopback update\n"
         "                peer started in-process, serving the built bundles)\n"
         "  --no-update   skip the start-up update and load the main scene at once\n"
         "  --update-timeout S  give the whole start-up update S seconds of real time\n"
         "                (default 600); an update still running then has failed\n"
         "  --update-fault list|file|version|no-list|app|redirect|no-length|refused-bytes  the\n"
         "                loopback update server sends the resource list, or the first file it\n"
         "                lists, with a damaged byte; answers the version file with a server\n"
         "                error; has no resource list; asks for a newer application;\n"
         "                has moved its version file, to which the old one points; tells no\n"
         "                file's size, sending each whole; or tells the first file's size and\n"
         "                not the second's, but answers every request for the bytes of either\n"
         "                with a server error\n"
         "  --lobby HOST:PORT  lobby server to sign in to (default: a loopback lobby\n"
         "                peer started in-process, with a scripted sign-in)\n"
         "  --no-lobby    contact no lobby server\n"
         "  --battle      after the lobby, log in to the loopback battle peer and play\n"
         "                the battle it starts (the scripts start it; the sample data\n"
         "                lacks much of what a battle loads, so errors are logged)\n"
         "  --battle-server HOST:PORT  the battle server that the loopback lobby's match\n"
         "                names (default: a loopback battle match started in-process)\n"
         "  --serve-battle PORT  serve only the loopback battle match on 127.0.0.1:PORT,\n"
         "                for a client run as another process; stops after its battle\n"
         "  --rounds N    rounds of the loopback battle match, 1 to 99 (default 2)\n"
         "  --round-seconds S  play time of each round, 1 to 600 (default: the length\n"
         "                the bot's plan is made for, else 20)\n"
         "  --prep-seconds S  the preparation phase before each round's play in the\n"
         "                loopback battle match, 1 to 60 (default: half a second)\n"
         "  --result-linger S  the player stays S seconds, 1 to 60, on the battle's end\n"
         "                screen before it goes on to the match result pages\n"
         "  --strike-lead S  seconds before the first round's end at which the loopback\n"
         "                battle's players take the client's player down, 1 to 30 (default 3)\n"
         "  --strike-after-wire S  the strike begins S seconds, 0 to 30, after the client's\n"
         "                player lays its first wire of the first round, not by the lead\n"
         "  --strike-kind K  the kill kind that strike's kill of the client's player carries,\n"
         "                0 to 255 (default: a shot's)\n"
         "  --peer-players N  the loopback battle's own players per side, 0 to 15 (default 3)\n"
         "  --side N      the side the loopback battle puts the client's player on, 1 or 2\n"
         "                (default 1); on side 2 the bot's default plan is sidetwo.json\n"
         "  --seed N      seed of the loopback battle's routes, timings and choices (default 1)\n"
         "  --no-match    the loopback lobby starts no match after the sign-in\n"
         "  --lobby-drop [N]  the loopback lobby closes the client's connection once after the\n"
         "                sign-in, then each of its next N-1 connections as it arrives (default 1)\n"
         "  --battle-drop [N]  the loopback battle match closes the client's battle connection\n"
         "                once in the first round's play, then a second after each of its next\n"
         "                N-1 returns (default 1); the client connects and logs in again\n"
         "  --battle-drop-unknown  as --battle-drop, the drop preceded by a message of a kind\n"
         "                the client has no handler for\n"
         "  --match-lobby-drop  the loopback lobby closes the client's lobby connection once\n"
         "                in the match's first round, the battle connection staying up\n"
         "  --match-recheck  the loopback lobby puts the player in its match (status 6) and\n"
         "                closes the client's lobby connection before assigning it; the\n"
         "                client signs in again and asks whether its session survived,\n"
         "                which the lobby answers with the match's assignment\n"
         "  --session-end  the loopback lobby ends the client's session once after the\n"
         "                sign-in, as when the account signs in elsewhere (the client\n"
         "                forgets the lobby's address); the player retries from the dialog\n"
         "  --lobby-stall the loopback lobby does not answer the first sign-in: the game\n"
         "                flow's watchdog gives up after 7 s and the player retries from\n"
         "                its dialog\n"
         "  --no-name     the loopback lobby's account has no name yet: after the sign-in\n"
         "                the lobby sends the lobby status, and the game flow sends the\n"
         "                client back to its entry screen\n"
         "  --lobby-burst the loopback lobby sends a burst of pushes once the player is in the\n"
         "                lobby, more than the client's receive queue holds: the client stops\n"
         "                reading at the queue's bound and reads on as it takes the queue down\n"
         "  --server-closing  the loopback lobby sends its status 2 (the service closing) once\n"
         "                while the player is in the lobby: the game flow empties the\n"
         "                party's slots\n"
         "  --app-events  once signed in, the device plays the application's events: the\n"
         "                player allows notifications, the push service registers the\n"
         "                device, a push and the game's reminder are shown and opened, the\n"
         "                game goes to the background and back, and links open the game\n"
         "  --lobby-tour  with --no-match, once signed in the player reopens the heads-up\n"
         "                layout editor, resets every widget, taps close and saves from\n"
         "                the editor's question, then opens the settings from the voice\n"
         "                status, raises a voice volume, switches a reminder off and on,\n"
         "                and leaves them\n"
         "  --scene-tour  with --no-match, once signed in the scripts take the scene flow\n"
         "                to the idle state, through the transition to the battle scene\n"
         "                and through it again back to the lobby\n"
         "  --no-network  the device starts with nothing reachable: the SDK's start waits\n"
         "                for the network, its alert's Retry is pressed once while still\n"
         "                offline and once with the network back\n"
         "  --party-refusal  the loopback lobby refuses the party panel's seat move with a\n"
         "                result code, whose hint the client shows\n"
         "  --marked-mode  the loopback lobby's match plays the marked-player mode: on the\n"
         "                ready step the player volunteers to be the marked player and\n"
         "                withdraws again, and the lobby starts the match after that\n"
         "  --rank-placement  the loopback lobby's player is not yet placed: its first\n"
         "                match's result keeps it unranked, the second places it in\n"
         "                the first tier, the third gains it a star with the bar full\n"
         "  --rank-loss   the loopback lobby's first match's result takes the player\n"
         "                down from the second tier to the first tier's top\n"
         "  --prep-items  the loopback lobby's loadout step also offers items of the two\n"
         "                item types; the player equips another item from its cell\n"
         "  --side-values  the sample scripts confirm both sides' values in the match report\n"
         "                once the player reaches the preparation's last step\n"
         "  --battle-hooks  the sample scripts use their hooks into the battle once the\n"
         "                local player is in it: a forced walk with the look input off,\n"
         "                the control layouts, the map view put away, the map's gate\n"
         "                switched off, the objective points asked to run again, cues and\n"
         "                a board of pooled items, until the scripts' timer fires and they\n"
         "                hand the player back; the battle plays the objective points' mode\n"
         "  --culling     once the local player is in the battle the renderer culling goes\n"
         "                on, as the quality overlay switches it, and off again 8 seconds\n"
         "                later with every character view shown\n"
         "  --auto-rope   the player's automatic action setting is on: the stowed rope\n"
         "                throws by itself when the player runs at a rope wall\n"
         "  --control-modes  the control settings' other button modes: the lean buttons\n"
         "                are toggles (a tap leans, the next stands upright again) and\n"
         "                the aim button is held (the sight is up while it is down)\n"
         "  --look-tracking  the battle settings' look assist tracks its target all the\n"
         "                time, searched once per interval and dropped on move input,\n"
         "                rather than holding it only for a moment after a shot\n"
         "  --result-actions  on the match result pages the player taps the tab bar's two\n"
         "                action buttons, which the loopback lobby answers\n"
         "  --variant-b   the battle plays the objective points' second mode, whose\n"
         "                session opens its own set of views\n"
         "  --skip-replay the player taps the kill replay's skip button as soon as the\n"
         "                replay's view shows it\n"
         "  --peer-tools  the battle peer's players set their placed tools down near the\n"
         "                client and take them back: the supply pack's carrier its\n"
         "                interceptor, an opponent with the wire's kit its wire\n"
         "  --dart-pickup with --character 9100: the battle server lays a sensor device\n"
         "                of the player's dart item in front of it when the first\n"
         "                round's play begins, which the player can take back\n"
         "  --device-notice  with --character 9700: when the first round's play begins\n"
         "                the battle server announces two of the player's placeable\n"
         "                devices already out in front of it, and gives them back a few\n"
         "                seconds later\n"
         "  --target-contest  with --character 8100: the battle server sets the\n"
         "                objective back the first time the player begins to work the\n"
         "                opponent's device, which hands the work back\n"
         "  --repeat-removals  the battle server follows the release of each of the\n"
         "                client's thrown charges with its removal in the two other modes\n"
         "  --restart     the player presses the settings' restart button once after the\n"
         "                sign-in: the client restarts in place and signs in again\n"
         "  --room-events the loopback lobby tells the signed-in player a room's life:\n"
         "                its own room, the open rooms, a mate invited who joins, changes,\n"
         "                takes the room over and leaves, and the room's closing\n"
         "  --room-match  the loopback lobby plays a match in the signed-in player's room:\n"
         "                the assignment, the members' entries changing, the result, and\n"
         "                the room's roster again (no battle)\n"
         "  --results-roster  with --room-match the lobby sends the room's roster, with\n"
         "                the next match's loadout, while the results view is still up\n"
         "  --peers-lie   the loopback battle server's players lie down at every second\n"
         "                stop of their routes instead of crouching\n"
         "  --board-break-reports  an opponent of the loopback battle's with the board's\n"
         "                kit breaks the peer's board, its break action relayed first\n"
         "  --late-board-answer  the loopback battle server answers the client's board\n"
         "                install once the board's build has run, not at once\n"
         "  --drone-shot-driven  the loopback battle's players shoot down the scout\n"
         "                drone car while the client's player drives it\n"
         "  --drone-disabled  the loopback battle server puts a disabling effect on the\n"
         "                client's player a second into driving its scout drone, and\n"
         "                lifts it once the drone is left\n"
         "  --hum-effect  the loopback battle's timed effect on the player is the\n"
         "                sample's hum, not the haste: it slows the player and raises\n"
         "                the screen's effect level\n"
         "  --peer-throw  a player of the loopback battle's throws its grenade at each\n"
         "                round's play start, through the server's throw notice\n"
         "  --notice-flood  as the first round's play begins the loopback battle server\n"
         "                sends 12000 empty notices at once, more than the client's\n"
         "                receive queue holds, so its reading stops and resumes\n"
         "  --window-refused  the loopback battle server turns the client's first window\n"
         "                entry from its rope away, so the character goes back onto the\n"
         "                rope where it began; later entries get through\n"
         "  --trickled-start  the loopback battle server sends its first messages after\n"
         "                each handshake a few bytes at a time, as over a slow link\n"
         "  --break-watched-camera  the loopback battle server breaks the map camera\n"
         "                the client's player watches through, once, 1.5 s after it took it\n"
         "  --wound-watched-mates  while the client's player is down, the loopback battle\n"
         "                server's players wound its standing mates, three times\n"
         "  --carry-at-strike  in the first round the loopback battle's carrier takes up\n"
         "                its object as the strike on the client's player begins, not at\n"
         "                the play's start, so the death's replay takes the carry back\n"
         "  --matches N   play N lobby matches, each with its battle, one after another\n"
         "                before the run stops, 1 to 20 (default 1); with --serve-battle\n"
         "                the server serves N battles\n"
         "  --hostile-peer  the loopback peers misbehave after a normal start: the battle\n"
         "                server sends messages naming nothing of the battle and ends with\n"
         "                an oversized one, the lobby then sends malformed, truncated and\n"
         "                oversized frames (the client logs each and carries on)\n"
         "  --mid-round-join  a player of the client's side joins the loopback battle\n"
         "                match's first round a second after the strike on the client's\n"
         "                player begins; the player's death replay takes the join back\n"
         "                and makes it again\n"
         "  --down-forms  near the last round's end the battle server knocks the client's\n"
         "                player down and sends it a chain of downed notices that takes it\n"
         "                from each downed form into each other and up again\n"
         "  --strike-relays  just before the first round's strike on the client's player\n"
         "                the loopback battle server relays the striker's doings (its shot's\n"
         "                trail, its items shown, its target, its object carried and linked),\n"
         "                so the death's replay takes them back\n"
         "  --activity-rewards  the loopback lobby's activities also hold the daily\n"
         "                slots' entry and the main activity, and some entries carry\n"
         "                more than one reward\n"
         "  --down-lying-down  once a round the loopback battle server knocks the\n"
         "                client's player down as it reports lying down, and gets it up\n"
         "                again a moment later\n"
         "  --down-getting-up  the same as it reports getting up from lying\n"
         "  --service-closed  the loopback lobby closes its service to the player (status\n"
         "                2) once in the match's first round, the battle connection staying\n"
         "                up: the client goes back to the sign-in and signs in again\n"
         "  --fell-watched-mates  while the client's player is down, the loopback battle\n"
         "                server's players shoot its standing mates until none stands\n"
         "  --tester-tools  with --no-match, a developer build's settings have the\n"
         "                start-up place the debug prefab, and once signed in the host\n"
         "                plays a tester at it: the quality switches, the memory overlay,\n"
         "                the developer and console commands, the lobby request and\n"
         "                message test panels and the log console, each act reported\n"
         "  --walker-scene  a developer's road: in place of the application's start-up\n"
         "                the host loads the first-person walker's test scene and a\n"
         "                developer walks it with keyboard and mouse (walk, turn, the\n"
         "                postures, drops off ledges), each act reported; it runs\n"
         "                alone (no lobby, update or battle) and ends by itself\n"
         "  --peer-kit-item SLOT  with --character: one of the client's opponents plays\n"
         "                the same kit and now and then takes its item of slot SLOT (1\n"
         "                to 65535, a slot of that kit's items) out in place of its\n"
         "                grenade, so the client shows another player holding it\n"
         "  --strike-after-breaks S  the strike begins S seconds, 0 to 30, after the\n"
         "                client's shots of the first round have broken a wall block and\n"
         "                a prop, not by the lead: the death's replay takes both back\n"
         "  --bot [SEED]  a headless player plays the local character: it sets the\n"
         "                engine's input from its plan each frame; SEED (default 1)\n"
         "                varies its timing, the same seed giving the same input\n"
         "  --bot-plan FILE  the bot's plan (default: the character's own in the data\n"
         "                folder's bots folder); implies --bot\n"
         "  --character ID  the sample character the local player plays: 1, 3, 2000,\n"
         "                2500, 5100, 5200, 6860, 7300, 7610, 7620, 7630, 7700, 7800,\n"
         "                7900, 7950, 8000, 8100, 8800, 8200, 8210, 8400, 8500, 8900,\n"
         "                9000, 9100, 9500, 9600, 9700 or 9800\n"
         "                (default 3 with --battle, else 1, and 2500 in every second\n"
         "                match of --matches); the bot's default plan is the character's\n"
         "                own\n"
         "  --persistent DIR  persistent data folder (installed updates, preferences)\n"
         "  --verbose     echo the whole engine console to standard error (errors and\n"
         "                exceptions are shown without it too, one line each)\n"
         "  --ui-trace    print each interface view opened, hidden and closed (id,\n"
         "                class, layer, the data it was given) on standard output\n"
         "  --help        print this text\n"
         "With both bounds the run stops at the first; with none it runs until\n"
         "interrupted (Ctrl-C or SIGTERM), then stops cleanly.\n";
}

namespace {

// The sample characters --character takes, in the order its error names them.
constexpr long kSampleCharacters[] = {
    kFirstCharacter,   kSecondCharacter,  kShieldCharacter,   kFourthCharacter,  kScopeCharacter,
    kSupplyCharacter,  kLauncherCharacter, kZoneCharacter,    kMountCharacter,   kHatchetCharacter,
    kOperateCharacter, kStintCharacter,   kSurfaceCharacter,  kReviveCharacter,  kTwoSidedCharacter,
    kDroneCharacter,   kTargetCharacter,  kSensorCharacter,   kBreakerCharacter, kExtraGunCharacter,
    kObjectiveCharacter, kBurstCharacter, kEntryKindsCharacter, kStanceCharacter, kDartCharacter,
    kRemovalCharacter, kToolKindsCharacter, kPlaceableDeviceCharacter, kInUseCharacter};

// Builds the list for the --character error from the same array the parser searches, so the
// message and the accepted numbers stay in step when a character is added or removed.
std::string SampleCharacterList() {
  std::string list;
  const size_t count = std::size(kSampleCharacters);
  for (size_t i = 0; i < count; ++i) {
    // The separator goes in front of an entry, none before the first and " or " before the last.
    // With three entries 1, 3 and 2000 the steps give "1", "1, 3" and "1, 3 or 2000".
    if (i > 0) list += i + 1 == count ? " or " : ", ";
    list += std::to_string(kSampleCharacters[i]);
  }
  return list;
}

// Strict whole-number parser for values of 0 or more. Despite its name it also reads ports, item
// slots, round and match counts, the side, the character and the strike kind; those callers add
// their own limits afterwards. `out` is written on success alone, so a caller must test the result
// before it uses the number.
bool ParseFrames(const std::string& v, long& out) {
  char* end = nullptr;
  // strtol reports overflow through errno but does not reset it on success, so an error left by an
  // earlier call would make a good number look out of range without this line.
  errno = 0;
  long n = std::strtol(v.c_str(), &end, 10);
  // strtol is more lenient than the options are. `end` still at the start means no digits were
  // read, which also covers the empty string; a character left at `end` refuses "12x"; errno
  // refuses a number too large for long; and the last tests refuse "+5" and " 5", which strtol
  // itself would read as 5.
  if (errno || end == v.c_str() || *end || n < 0 || v[0] == '+' || v[0] == ' ') return false;
  out = n;
  return true;
}

// HOST:PORT, split at the last colon; the port 1 to 65535.
bool ParseEndpoint(const std::string& v, std::string& host, int& port) {
  // Searching from the right leaves colons inside the host alone: "[::1]:7000" splits into the
  // host "[::1]" and the port 7000.
  const size_t colon = v.rfind(':');
  // Refuses a text with no colon, an empty host (":80") and an empty port ("host:"). Because an
  // empty host cannot get through, the rest of the parser can use an empty host field to mean that
  // the option was not given.
  if (colon == std::string::npos || colon == 0 || colon + 1 >= v.size()) return false;
  const std::string digits = v.substr(colon + 1);
  // With digits alone and at most five of them, the value is 99999 at the most. That is why the
  // strtol below needs neither an end pointer nor errno, and the range test after it is enough. A
  // sixth digit is refused even when it is a leading zero.
  if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 5) return false;
  const long n = std::strtol(digits.c_str(), nullptr, 10);
  if (n < 1 || n > 65535) return false;
  // Both outputs are written after the last check. The caller passes fields of the options
  // themselves, and a refused text leaves them as they were.
  host = v.substr(0, colon);
  port = static_cast<int>(n);
  return true;
}

// Reads a finite decimal number of 0 or more; fractions and exponents are accepted, so "0.5" and
// "1e3" (1000) both pass. Zero passes too: an option that needs more than that, such as
// --update-timeout, tests for it after the call.
bool ParseSeconds(const std::string& v, double& out) {
  char* end = nullptr;
  // As in the whole-number parser, errno is cleared first because strtod sets it on a range error
  // and leaves it alone otherwise.
  errno = 0;
  double s = std::strtod(v.c_str(), &end);
  // strtod also understands "inf" and "nan", which the isfinite test turns away; a NaN would
  // otherwise slip past s < 0, since comparisons with it are false. "1e400" is caught through
  // errno, "5s" through the character left at `end`, and an empty text through `end` not having
  // moved.
  if (errno || end == v.c_str() || *end || !std::isfinite(s) || s < 0 || v[0] == ' ') return false;
  out = s;
  return true;
}

// An option of a run's command line and whether the run gives it.
struct Given {
  // The spelling put into error messages, dashes included.
  const char* name;
  // A plain function pointer, not a std::function: the lambdas below capture nothing and convert
  // to it, which lets the entries be constexpr and be copied cheaply into the lists of refused
  // options. The test reads the finished options, so it must not run before the whole command line
  // is parsed.
  bool (*in)(const HostOptions&);
};
// These entries are the vocabulary of the refusal lists below. An option needs one when some row
// refuses it; the row's own option is named by a member pointer instead. Switches are tested
// through their bool, options with a value through a field state that the parser cannot produce
// from an accepted value.
constexpr Given kNoLobby{"--no-lobby", [](const HostOptions& o) { return o.noLobby; }};
// A non-empty host stands for the option being given, as the endpoint parser refuses an empty one.
constexpr Given kLobby{"--lobby", [](const HostOptions& o) { return !o.lobbyHost.empty(); }};
constexpr Given kBattle{"--battle", [](const HostOptions& o) { return o.battle; }};
constexpr Given kBattleServer{"--battle-server", [](const HostOptions& o) { return !o.battleHost.empty(); }};
// Port 0 stands for not given. The parser accepts 1 to 65535 here, so an accepted port cannot be
// mistaken for a missing one.
constexpr Given kServeBattle{"--serve-battle", [](const HostOptions& o) { return o.serveBattlePort != 0; }};
constexpr Given kNoMatch{"--no-match", [](const HostOptions& o) { return o.noMatch; }};
// Tests the switch and not the count beside it, because --lobby-drop may come without a number.
constexpr Given kLobbyDrop{"--lobby-drop", [](const HostOptions& o) { return o.lobbyDrop; }};
constexpr Given kMatchLobbyDrop{"--match-lobby-drop", [](const HostOptions& o) { return o.matchLobbyDrop; }};
constexpr Given kSessionEnd{"--session-end", [](const HostOptions& o) { return o.sessionEnd; }};
constexpr Given kRestart{"--restart", [](const HostOptions& o) { return o.restart; }};
constexpr Given kRankPlacement{"--rank-placement", [](const HostOptions& o) { return o.rankPlacement; }};
constexpr Given kAppEvents{"--app-events", [](const HostOptions& o) { return o.appEvents; }};
// Refused by the row of --down-getting-up alone. One direction is enough to keep the pair apart,
// since the rows are all walked whichever option was typed first.
constexpr Given kDownLyingDown{"--down-lying-down", [](const HostOptions& o) { return o.downLyingDown; }};

// A road's option and the options it cannot be combined with: the loopback peers' roads need the
// loopback peers, a battle's roads a battle.
struct Combination {
  // Pointer to the bool that turns the row on; the check reads it with o.*option. A row can
  // therefore describe a switch but not an option with a value, whose clashes are written as
  // separate checks at the end of the parser.
  bool HostOptions::*option;
  const char* name;
  // A fragment that continues the sentence begun by the name, as in "--culling needs a battle". It
  // carries no punctuation at its end because the parser appends ": it cannot be combined with"
  // and the list.
  const char* what;
  // Any one of these being given is enough to refuse the command line. Their order is the order in
  // which the error message names them.
  std::vector<Given> refused;
};

// What the loopback lobby's own roads after the sign-in refuse: another lobby, none, a battle straight from
// the sign-in, and the lobby's other drops and restarts of the session.
const std::vector<Given> kLobbyRoadRefusals = {kLobby, kNoLobby, kBattle, kLobbyDrop, kMatchLobbyDrop, kSessionEnd, kRestart};

// Gives the table of refusals to the parser, which walks it from the top and reports the first row
// that clashes. The order of the rows therefore decides the message when several apply:
// --match-lobby-drop with --lobby-drop and --battle is reported for --lobby-drop, whose row stands
// first and refuses --battle.
const std::vector<Combination>& Combinations() {
  // Built on the first call and kept for the rest of the process. The rows own vectors and so
  // cannot be constexpr; as a local static the table is filled once, even if two threads made the
  // first call together. A clash between two rows' options needs listing once: --session-end
  // refuses --lobby-drop, and the row of --lobby-drop does not repeat it.
  static const std::vector<Combination> combinations = {
      {&HostOptions::lobbyDrop, "--lobby-drop", "is the loopback lobby's", {kLobby, kNoLobby, kBattle}},
      // The link recovery reconnects only while the lobby says the player is in the match's battle.
      // --battle-drop-unknown is a --battle-drop too: named as given, it comes first.
      {&HostOptions::battleDropUnknown, "--battle-drop-unknown", "is the loopback match's",
       {kLobby, kNoLobby, kBattle, kBattleServer, kServeBattle, kNoMatch}},
      {&HostOptions::battleDrop, "--battle-drop", "is the loopback match's",
        {kLobby, kNoLobby, kBattle, kBattleServer, kServeBattle, kNoMatch}},
      {&HostOptions::matchLobbyDrop, "--match-lobby-drop", "is the loopback lobby's during its match",
        {kLobby, kNoLobby, kBattle, kBattleServer, kServeBattle, kNoMatch, kLobbyDrop}},
      {&HostOptions::matchRecheck, "--match-recheck", "is the loopback lobby's before its match",
       {kLobby, kNoLobby, kBattle, kBattleServer, kServeBattle, kNoMatch, kLobbyDrop, kMatchLobbyDrop, kSessionEnd,
        kRestart}},
      {&HostOptions::sessionEnd, "--session-end", "is the loopback lobby's",
        {kLobby, kNoLobby, kBattle, kLobbyDrop, kMatchLobbyDrop, kRestart}},
      {&HostOptions::lobbyStall, "--lobby-stall", "is the loopback lobby's",
        kLobbyRoadRefusals},
      {&HostOptions::noName, "--no-name", "is the loopback lobby's account",
        kLobbyRoadRefusals},
      {&HostOptions::roomEvents, "--room-events", "is the loopback lobby's", {kLobby, kNoLobby, kBattle, kServeBattle}},
      {&HostOptions::resultsRoster, "--results-roster", "is the loopback lobby's room match",
       {kLobby, kNoLobby, kBattle, kServeBattle}},
      {&HostOptions::lobbyBurst, "--lobby-burst", "is the loopback lobby's",
       kLobbyRoadRefusals},
      {&HostOptions::serverClosing, "--server-closing", "is the loopback lobby's",
       kLobbyRoadRefusals},
      {&HostOptions::restart, "--restart", "needs the lobby's sign-in and settings",
        {kNoLobby, kBattle, kLobbyDrop, kServeBattle}},
      {&HostOptions::appEvents, "--app-events", "waits for the lobby's sign-in", {kNoLobby, kServeBattle}},
      {&HostOptions::partyRefusal, "--party-refusal", "is the loopback lobby's", {kLobby, kNoLobby, kServeBattle}},
      {&HostOptions::activityRewards, "--activity-rewards", "is the loopback lobby's", {kLobby, kNoLobby, kServeBattle}},
      {&HostOptions::serviceClosed, "--service-closed", "is the loopback lobby's during its match",
       {kLobby, kNoLobby, kBattle, kBattleServer, kServeBattle, kNoMatch, kLobbyDrop, kMatchLobbyDrop}},
      {&HostOptions::markedMode, "--marked-mode", "is the loopback lobby's match",
        {kLobby, kNoLobby, kServeBattle, kNoMatch}},
      {&HostOptions::rankPlacement, "--rank-placement", "is the loopback lobby's match results",
        {kLobby, kNoLobby, kServeBattle, kNoMatch}},
      {&HostOptions::rankLoss, "--rank-loss", "is the loopback lobby's match results",
        {kLobby, kNoLobby, kServeBattle, kNoMatch, kRankPlacement}},
      {&HostOptions::prepItems, "--prep-items", "is the loopback lobby's match preparation",
        {kLobby, kNoLobby, kServeBattle, kNoMatch}},
      {&HostOptions::sideValues, "--side-values", "is the loopback lobby's match preparation",
        {kLobby, kNoLobby, kServeBattle, kNoMatch}},
      {&HostOptions::noNetwork, "--no-network", "is the client's device answering the SDK's network alert",
        {kServeBattle, kAppEvents}},
      {&HostOptions::resultActions, "--result-actions", "needs the loopback lobby's match",
        {kLobby, kNoLobby, kServeBattle, kNoMatch}},
      {&HostOptions::battleHooks, "--battle-hooks", "needs a battle with the scripts running",
        {kNoLobby, kServeBattle, kNoMatch}},
      {&HostOptions::culling, "--culling", "needs a battle", {kNoLobby, kServeBattle, kNoMatch}},
      {&HostOptions::downForms, "--down-forms", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::hostilePeer, "--hostile-peer", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::midRoundJoin, "--mid-round-join", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::peersLie, "--peers-lie", "is the loopback battle's", {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::breakWatchedCamera, "--break-watched-camera", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::woundWatchedMates, "--wound-watched-mates", "is the loopback battle's",
       {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::fellWatchedMates, "--fell-watched-mates", "is the loopback battle's",
       {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::peerTools, "--peer-tools", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::dartPickup, "--dart-pickup", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::deviceNotice, "--device-notice", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::targetContest, "--target-contest", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::variantB, "--variant-b", "is the loopback battle's", {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::repeatRemovals, "--repeat-removals", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::controlModes, "--control-modes", "needs a battle", {kNoLobby, kServeBattle, kNoMatch}},
      {&HostOptions::autoRope, "--auto-rope", "needs a battle", {kNoLobby, kServeBattle, kNoMatch}},
      {&HostOptions::lookTracking, "--look-tracking", "needs a battle", {kNoLobby, kServeBattle, kNoMatch}},
      {&HostOptions::skipReplay, "--skip-replay", "needs a battle", {kNoLobby, kServeBattle, kNoMatch}},
      {&HostOptions::boardBreakReports, "--board-break-reports", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::lateBoardAnswer, "--late-board-answer", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::droneShotDriven, "--drone-shot-driven", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::droneDisabled, "--drone-disabled", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::humEffect, "--hum-effect", "is the loopback battle's", {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::peerThrow, "--peer-throw", "is the loopback battle's", {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::noticeFlood, "--notice-flood", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::windowRefused, "--window-refused", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::trickledStart, "--trickled-start", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::carryAtStrike, "--carry-at-strike", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::strikeRelays, "--strike-relays", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::downLyingDown, "--down-lying-down", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch}},
      {&HostOptions::downGettingUp, "--down-getting-up", "is the loopback battle's",
        {kBattleServer, kLobby, kNoLobby, kNoMatch, kDownLyingDown}},
  };
  // The reference stays valid until the statics are destroyed at exit, so callers can iterate over
  // it without a copy.
  return combinations;
}

// "--a, --b or --c" of the refused options the run gives.
std::string RefusedList(const std::vector<Given>& refused) {
  // Joins the names of the whole list it is handed, without looking at the options, so the message
  // shows the user everything the road refuses and not just the option that clashed. An empty list
  // gives an empty string.
  std::string list;
  for (size_t i = 0; i < refused.size(); ++i) {
    // The same joining rule as for the sample characters. The row of --lobby-drop becomes
    // "--lobby, --no-lobby or --battle", and a row of two becomes "a or b" with no comma.
    if (i > 0) list += i + 1 == refused.size() ? " or " : ", ";
    list += refused[i].name;
  }
  return list;
}

// The options that only switch something on.
constexpr std::pair<const char*, bool HostOptions::*> kSwitches[] = {
    {"--no-update", &HostOptions::noUpdate},
    {"--ui-trace", &HostOptions::uiTrace},
    {"--battle", &HostOptions::battle},
    {"--hostile-peer", &HostOptions::hostilePeer},
    {"--mid-round-join", &HostOptions::midRoundJoin},
    {"--peers-lie", &HostOptions::peersLie},
    {"--board-break-reports", &HostOptions::boardBreakReports},
    {"--late-board-answer", &HostOptions::lateBoardAnswer},
    {"--drone-shot-driven", &HostOptions::droneShotDriven},
    {"--drone-disabled", &HostOptions::droneDisabled},
    {"--hum-effect", &HostOptions::humEffect},
    {"--peer-throw", &HostOptions::peerThrow},
    {"--notice-flood", &HostOptions::noticeFlood},
    {"--window-refused", &HostOptions::windowRefused},
    {"--trickled-start", &HostOptions::trickledStart},
    {"--carry-at-strike", &HostOptions::carryAtStrike},
    {"--strike-relays", &HostOptions::strikeRelays},
    {"--down-forms", &HostOptions::downForms},
    {"--down-lying-down", &HostOptions::downLyingDown},
    {"--down-getting-up", &HostOptions::downGettingUp},
    {"--break-watched-camera", &HostOptions::breakWatchedCamera},
    {"--wound-watched-mates", &HostOptions::woundWatchedMates},
    {"--no-match", &HostOptions::noMatch},
    {"--match-lobby-drop", &HostOptions::matchLobbyDrop},
    {"--session-end", &HostOptions::sessionEnd},
    {"--lobby-stall", &HostOptions::lobbyStall},
    {"--app-events", &HostOptions::appEvents},
    {"--lobby-tour", &HostOptions::lobbyTour},
    {"--scene-tour", &HostOptions::sceneTour},
    {"--no-network", &HostOptions::noNetwork},
    {"--party-refusal", &HostOptions::partyRefusal},
    {"--activity-rewards", &HostOptions::activityRewards},
    {"--service-closed", &HostOptions::serviceClosed},
    {"--fell-watched-mates", &HostOptions::fellWatchedMates},
    {"--tester-tools", &HostOptions::testerTools},
    {"--walker-scene", &HostOptions::walkerScene},
    {"--marked-mode", &HostOptions::markedMode},
    {"--rank-placement", &HostOptions::rankPlacement},
    {"--rank-loss", &HostOptions::rankLoss},
    {"--prep-items", &HostOptions::prepItems},
    {"--side-values", &HostOptions::sideValues},
    {"--battle-hooks", &HostOptions::battleHooks},
    {"--culling", &HostOptions::culling},
    {"--control-modes", &HostOptions::controlModes},
    {"--auto-rope", &HostOptions::autoRope},
    {"--look-tracking", &HostOptions::lookTracking},
    {"--result-actions", &HostOptions::resultActions},
    {"--variant-b", &HostOptions::variantB},
    {"--skip-replay", &HostOptions::skipReplay},
    {"--peer-tools", &HostOptions::peerTools},
    {"--dart-pickup", &HostOptions::dartPickup},
    {"--device-notice", &HostOptions::deviceNotice},
    {"--target-contest", &HostOptions::targetContest},
    {"--repeat-removals", &HostOptions::repeatRemovals},
    {"--no-name", &HostOptions::noName},
    {"--server-closing", &HostOptions::serverClosing},
    {"--lobby-burst", &HostOptions::lobbyBurst},
    {"--restart", &HostOptions::restart},
    {"--room-events", &HostOptions::roomEvents},
    {"--room-match", &HostOptions::roomMatch},
    {"--results-roster", &HostOptions::resultsRoster},
    {"--no-lobby", &HostOptions::noLobby},
    {"--match-recheck", &HostOptions::matchRecheck},
};

}  // namespace

// Returns the options when the whole line is valid; otherwise an empty optional, with `error`
// holding one sentence for the user. `error` is not cleared on entry and means something on
// failure alone. Nothing is opened or contacted here: whether the data folder exists, for one, is
// left to Host::CheckData.
std::optional<HostOptions> ParseHostOptions(const std::vector<std::string>& args, std::string& error) {
  HostOptions o;
  // The index also moves inside the loop: the helpers that take a value from the next argument
  // advance it, so that the value is not read as an option on the next round. A later value of the
  // same option replaces an earlier one: "--frames 5 --frames 9" ends with 9.
  for (size_t i = 0; i < args.size(); ++i) {
    // A copy, because the name is cut at the equals sign below while the untouched argument is
    // still needed for the unknown-option message.
    std::string a = args[i];
    std::optional<std::string> inlineValue;  // --name=value
    // Splits at the first equals sign, so "--data=a=b" gives the name --data and the value "a=b".
    // The rfind call with position 0 is a test for the prefix; arguments without the two dashes
    // are left whole, so "-v=1" is not taken for -v and ends as an unknown option.
    if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      // An empty text after the sign is still a value: "--data=" reaches the branch as an empty
      // string and gets that option's own message, rather than making the parser look at the next
      // argument.
      inlineValue = a.substr(eq + 1);
      a = a.substr(0, eq);
    }
    // Fetches a required value, the inline form before the next argument. On false it has already
    // written the error, so a branch returns at once without adding a message of its own.
    auto value = [&](std::string& out) {
      if (inlineValue) {
        out = *inlineValue;
        return true;
      }
      // Reached when the option ends the command line. A following argument is otherwise taken as
      // it stands, dashes or not: "--frames --verbose" fails because '--verbose' is not a number,
      // and not because a value is missing.
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    // An optional value: given inline, or a following whole number (false: none given).
    auto optionalNumber = [&](std::string& out) {
      // An inline value is handed over unchecked, whatever it holds, so the two branches that use
      // this helper check the digits again themselves.
      if (inlineValue) {
        out = *inlineValue;
        return true;
      }
      // The next argument is consumed when it is made of digits alone. "--bot 7" takes the 7,
      // while in "--bot --verbose" the second argument stays for the next round. The test for
      // emptiness is needed because find_first_not_of finds nothing in an empty string and would
      // let it pass as a number.
      if (i + 1 < args.size() && !args[i + 1].empty() &&
          args[i + 1].find_first_not_of("0123456789") == std::string::npos) {
        out = args[++i];
        return true;
      }
      // Unlike the helper for required values, false is no failure here: `error` stays untouched
      // and the caller goes on with its default.
      return false;
    };
    // Refuses an inline value on a switch, as in "--battle=1". Without it the value would be
    // dropped silently, and "--battle=0" would switch the battle on.
    auto noValue = [&] {
      if (inlineValue) error = a + " takes no value";
      return !inlineValue;
    };
    // Scratch text for the option of this round. It is declared before the next helper because
    // that one captures it and leaves the raw text in it for its error message.
    std::string v;
    // A number of seconds from `lo` to `hi` (whole numbers) as the option's value; none, with the error
    // set, otherwise.
    auto secondsIn = [&](int lo, int hi) -> std::optional<double> {
      // The seconds options with fixed limits come through here, and the limits belong to the
      // range: with 1 and 60, "1" and "59.5" pass while "0.5" and "60.1" are refused. An empty
      // result means that the error is already set, either by the missing value or by the message
      // below.
      double s = 0;
      if (!value(v)) return std::nullopt;
      if (!ParseSeconds(v, s) || s < lo || s > hi) {
        // The limits are ints so that to_string prints "1 to 60"; for doubles it would print
        // "1.000000 to 60.000000".
        error = a + " takes a number of " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" + v + "'";
        return std::nullopt;
      }
      return s;
    };
    // The plain switches are looked up before the branches below, by comparing the whole name, so
    // a shortened or differently cased spelling does not match. Adding a switch without side
    // effects takes a row in that table and no new branch.
    const auto* switched = std::find_if(std::begin(kSwitches), std::end(kSwitches),
                                        [&](const auto& entry) { return a == entry.first; });
    if (switched != std::end(kSwitches)) {
      if (!noValue()) return std::nullopt;
      // The row's member pointer selects the bool to set. Giving the same switch twice is
      // harmless, as it stores true again.
      o.*(switched->second) = true;
    } else if (a == "--help" || a == "-h") {
      if (!noValue()) return std::nullopt;
      // Notes the request and reads on. The remaining arguments and the rules on combinations
      // still apply, so "--help" together with an unknown option ends in the error; Host::Parse
      // prints the usage once a complete set of options comes back.
      o.help = true;
    } else if (a == "--verbose" || a == "-v") {
      if (!noValue()) return std::nullopt;
      o.verbose = true;
    } else if (a == "--frames") {
      long n = 0;
      if (!value(v)) return std::nullopt;
      if (!ParseFrames(v, n)) {
        error = "--frames takes a whole number of 0 or more, not '" + v + "'";
        return std::nullopt;
      }
      // Zero is a real bound and differs from no bound, which is why the field can be empty.
      // Host::Loop compares the count before a frame begins, so 0 starts and stops the stages
      // without running a frame.
      o.frames = n;
    } else if (a == "--seconds") {
      double s = 0;
      if (!value(v)) return std::nullopt;
      if (!ParseSeconds(v, s)) {
        error = "--seconds takes a number of 0 or more, not '" + v + "'";
        return std::nullopt;
      }
      // Zero is allowed here as well: the loop's first deadline lies one frame interval after the
      // start, which is already past a bound of 0, so it ends before the first frame.
      o.seconds = s;
    } else if (a == "--data") {
      if (!value(v)) return std::nullopt;
      // An empty folder can come from "--data=" or from an empty quoted argument. It is refused
      // here with a message about the option, before the host tries to resolve it as a path.
      if (v.empty()) {
        error = "--data needs a folder";
        return std::nullopt;
      }
      o.dataDir = v;
    } else if (a == "--update") {
      if (!value(v)) return std::nullopt;
      // Tests the beginning of the text for the scheme, in lower case, and checks nothing else of
      // the address. The later rules rely on an accepted address not being empty: that is how they
      // tell that --update was given.
      if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
        error = "--update takes an http or https address, not '" + v + "'";
        return std::nullopt;
      }
      o.updateAddress = v;
    } else if (a == "--update-timeout") {
      double t = 0;
      if (!value(v)) return std::nullopt;
      // ParseSeconds lets 0 through, which makes sense for a run's length but not for a time
      // limit, so the second test refuses it.
      if (!ParseSeconds(v, t) || t <= 0) {
        error = "--update-timeout takes a number of seconds above 0, not '" + v + "'";
        return std::nullopt;
      }
      o.updateTimeout = t;
    } else if (a == "--update-fault") {
      if (!value(v)) return std::nullopt;
      // The accepted words are spelled out here, in the message below and in the usage text; a new
      // fault needs its word in all three places. Checking at this point makes a typing mistake
      // stop the run instead of being stored as a fault name.
      if (v != "list" && v != "file" && v != "version" && v != "no-list" && v != "app" && v != "redirect" &&
          v != "no-length" && v != "refused-bytes") {
        error = "--update-fault takes list, file, version, no-list, app, redirect, no-length or refused-bytes, "
                "not '" + v + "'";
        return std::nullopt;
      }
      o.updateFault = v;
    } else if (a == "--lobby") {
      if (!value(v)) return std::nullopt;
      // Fills host and port in the options directly. That is sound because ParseEndpoint writes
      // both or neither.
      if (!ParseEndpoint(v, o.lobbyHost, o.lobbyPort)) {
        error = "--lobby takes HOST:PORT with a port of 1 to 65535, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--battle-server") {
      if (!value(v)) return std::nullopt;
      if (!ParseEndpoint(v, o.battleHost, o.battlePort)) {
        error = "--battle-server takes HOST:PORT with a port of 1 to 65535, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--serve-battle" || a == "--peer-kit-item") {
      // A port, or an item slot: both 16-bit numbers other than 0.
      const bool port = a == "--serve-battle";
      // Zero is refused for both options because the rules further down read a zero in either
      // field as the option not being given.
      long n = 0;
      if (!value(v)) return std::nullopt;
      if (!ParseFrames(v, n) || n < 1 || n > 65535) {
        error = a + (port ? " takes a port" : " takes an item slot") + " of 1 to 65535, not '" + v + "'";
        return std::nullopt;
      }
      (port ? o.serveBattlePort : o.peerKitItem) = static_cast<int>(n);
    } else if (a == "--rounds" || a == "--peer-players" || a == "--matches") {
      long n = 0;
      if (!value(v)) return std::nullopt;
      // One branch serves three options, told apart by these two flags; with both false the option
      // is --peer-players. The limits, the message and the field chosen at the end all hang on the
      // same flags, so a fourth option would need its case in each of them.
      const bool rounds = a == "--rounds", matches = a == "--matches";
      // The limits come out as 1 to 99 for --rounds, 1 to 20 for --matches and 0 to 15 for
      // --peer-players. The last may be 0 because a battle can do without players of its own,
      // while a run without a round or a match is refused.
      const long low = rounds || matches ? 1 : 0, high = rounds ? 99 : matches ? 20 : 15;
      if (!ParseFrames(v, n) || n < low || n > high) {
        error = a + " takes a whole number of " + std::to_string(low) + " to " + std::to_string(high) + ", not '" + v + "'";
        return std::nullopt;
      }
      (rounds ? o.rounds : matches ? o.matches : o.peerPlayers) = static_cast<int>(n);
    } else if (a == "--side") {
      long n = 0;
      if (!value(v)) return std::nullopt;
      // Stops at 2, so the later rule on --side can treat any value other than 1 as side 2.
      if (!ParseFrames(v, n) || n < 1 || n > 2) {
        error = "--side takes 1 or 2, not '" + v + "'";
        return std::nullopt;
      }
      o.side = static_cast<int>(n);
    } else if (a == "--character") {
      long n = 0;
      if (!value(v)) return std::nullopt;
      // The number has to be in the sample list, not just within a range. ParseFrames stands first
      // because `n` holds the parsed number after its success alone; on a failure the search is
      // skipped.
      if (!ParseFrames(v, n) || std::find(std::begin(kSampleCharacters), std::end(kSampleCharacters), n) ==
                                     std::end(kSampleCharacters)) {
        error = "--character takes a sample character, " + SampleCharacterList() + ", not '" + v + "'";
        return std::nullopt;
      }
      o.character = static_cast<int>(n);
    } else if (a == "--round-seconds") {
      const std::optional<double> s = secondsIn(1, 600);
      if (!s) return std::nullopt;
      o.roundSeconds = *s;
      // Records that the length came from the command line. The value alone could not show it,
      // since a user may ask for exactly the length that is also the default.
      o.roundSecondsGiven = true;
    } else if (a == "--prep-seconds") {
      const std::optional<double> s = secondsIn(1, 60);
      if (!s) return std::nullopt;
      // No companion flag is set here, unlike for the round length and the strike lead.
      o.prepSeconds = *s;
    } else if (a == "--result-linger") {
      const std::optional<double> s = secondsIn(1, 60);
      if (!s) return std::nullopt;
      o.resultLinger = *s;
    } else if (a == "--strike-lead") {
      const std::optional<double> s = secondsIn(1, 30);
      if (!s) return std::nullopt;
      o.strikeLead = *s;
      // The lead has a default of its own, so its value cannot show whether the user chose it. The
      // rules on strike timing further down read this flag to refuse a second way of timing the
      // strike.
      o.strikeLeadGiven = true;
    } else if (a == "--strike-after-wire") {
      // Starts at 0, unlike the lead: a strike may begin at the very moment the wire is laid.
      const std::optional<double> s = secondsIn(0, 30);
      if (!s) return std::nullopt;
      o.strikeAfterWire = *s;
    } else if (a == "--strike-after-breaks") {
      const std::optional<double> s = secondsIn(0, 30);
      if (!s) return std::nullopt;
      o.strikeAfterBreaks = *s;
    } else if (a == "--strike-kind") {
      if (!value(v)) return std::nullopt;
      long k = 0;
      // There is no test for a lower limit because ParseFrames has already refused negative
      // numbers; 255 is the largest value that fits in one unsigned byte.
      if (!ParseFrames(v, k) || k > 255) {
        error = "--strike-kind takes a whole number of 0 to 255, not '" + v + "'";
        return std::nullopt;
      }
      o.strikeKind = static_cast<int>(k);
    } else if (a == "--seed") {
      // The seed may use the full range of unsigned long long, wider than the long that
      // ParseFrames returns, so it is converted here on its own.
      if (!value(v)) return std::nullopt;
      char* end = nullptr;
      errno = 0;
      const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
      // The digits test does what strtoull does not: given "-1", strtoull negates the result into
      // a huge positive number and reports no error. errno catches a seed beyond the type's range,
      // and the emptiness test catches "--seed=", for which strtoull would return 0.
      if (v.empty() || errno || *end || v.find_first_not_of("0123456789") != std::string::npos) {
        error = "--seed takes a whole number of 0 or more, not '" + v + "'";
        return std::nullopt;
      }
      o.seed = n;
    } else if (a == "--battle-drop-unknown") {
      if (!noValue()) return std::nullopt;
      // Sets two fields, which is why this switch has a branch and not a row in the table. Code
      // that asks about the battle drop sees it as given, while the second flag marks the variant.
      // The count of drops is left alone, so "--battle-drop 3 --battle-drop-unknown" keeps the 3.
      o.battleDrop = o.battleDropUnknown = true;
    } else if (a == "--lobby-drop" || a == "--battle-drop") {
      (a == "--lobby-drop" ? o.lobbyDrop : o.battleDrop) = true;
      // The count is optional: a following whole number is taken as it.
      if (!optionalNumber(v)) continue;
      // The order of these tests matters: std::stoi throws on a text without digits and on a
      // number too large for int, and the tests before it leave one or two digits. They are needed
      // even after the helper, which passes on "--lobby-drop=x" unchecked and takes "--lobby-drop
      // 500" as a number.
      if (v.empty() || v.size() > 2 || v.find_first_not_of("0123456789") != std::string::npos || std::stoi(v) < 1 ||
          std::stoi(v) > 20) {
        error = a + " takes a count of 1 to 20, not '" + v + "'";
        return std::nullopt;
      }
      (a == "--lobby-drop" ? o.lobbyDrops : o.battleDrops) = std::stoi(v);
    } else if (a == "--bot") {
      // Switched on before the seed is looked for, because --bot without a number leaves the
      // branch early and keeps the default seed.
      o.bot = true;
      // The seed is optional: a following whole number is taken as it.
      if (!optionalNumber(v)) continue;
      char* end = nullptr;
      errno = 0;
      const unsigned long long seed = std::strtoull(v.c_str(), &end, 10);
      // The same checks as for --seed. A seed taken from the next argument consists of digits but
      // may still be too large, and an inline one may be anything, including empty.
      if (v.empty() || errno || *end || v.find_first_not_of("0123456789") != std::string::npos) {
        error = "--bot takes a seed of digits, not '" + v + "'";
        return std::nullopt;
      }
      o.botSeed = seed;
    } else if (a == "--bot-plan") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "--bot-plan needs a file";
        return std::nullopt;
      }
      o.botPlan = v;
      // A plan without a bot would have no effect, so naming one switches the bot on. The rules
      // below then treat it like --bot: a plan is refused together with --walker-scene as well.
      o.bot = true;
    } else if (a == "--persistent") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "--persistent needs a folder";
        return std::nullopt;
      }
      o.persistentDir = v;
    } else {
      // Quotes the argument as it was typed, with its inline value, where `a` may have been cut.
      // The index still points at it because no value was fetched on this path. Stray words
      // without dashes end up here too.
      error = "unknown option '" + args[i] + "'";
      return std::nullopt;
    }
  }
  // From here on the options are complete, so the rules do not depend on the order of the
  // arguments. This clash stands ahead of the table because many rows refuse both options; there
  // the message would be about some road instead of the two options that contradict each other.
  if (o.noLobby && !o.lobbyHost.empty()) {
    error = "--lobby and --no-lobby cannot be combined";
    return std::nullopt;
  }
  for (const Combination& combination : Combinations()) {
    // A row counts only when its own option is on. "--lobby-drop --battle" enters the first row
    // and is refused there, while "--battle" alone skips it.
    if (!(o.*(combination.option))) continue;
    for (const Given& other : combination.refused) {
      if (!other.in(o)) continue;
      // The result reads, for example, "--culling needs a battle: it cannot be combined with
      // --no-lobby, --serve-battle or --no-match". The first clash ends the parse, so the user
      // learns of one problem at a time.
      error = std::string(combination.name) + " " + combination.what + ": it cannot be combined with " +
              RefusedList(combination.refused);
      return std::nullopt;
    }
  }
  // The table can say what an option refuses but not what it needs, so options that depend on
  // another one are checked by hand from here on. The last term is the need: a missing --no-match
  // fails just as a given --lobby does.
  if (o.roomMatch && (o.noLobby || !o.lobbyHost.empty() || o.battle || o.serveBattlePort || !o.noMatch)) {
    error = "--room-match is the loopback lobby's and plays no lobby match of its own: it needs --no-match and "
            "cannot be combined with --lobby, --no-lobby, --battle or --serve-battle";
    return std::nullopt;
  }
  // --results-roster alone passes its row in the table and is stopped here. With --room-match
  // present, the check above has already made sure of --no-match, so this road inherits that need
  // without testing it.
  if (o.resultsRoster && !o.roomMatch) {
    error = "--results-roster changes the room's match of --room-match: it needs --room-match";
    return std::nullopt;
  }
  // Needs the loopback lobby, hence neither another lobby nor none, and needs matches switched
  // off: by the usage text a match would otherwise start after the sign-in, where the tour takes
  // place.
  if (o.lobbyTour && (!o.noMatch || o.noLobby || !o.lobbyHost.empty())) {
    error = "--lobby-tour is the loopback lobby's road without a match: it needs --no-match and cannot be "
            "combined with --no-lobby or --lobby";
    return std::nullopt;
  }
  if (o.testerTools && (!o.noMatch || o.noLobby || !o.lobbyHost.empty())) {
    error = "--tester-tools is the loopback lobby's road without a match: it needs --no-match and cannot be "
            "combined with --no-lobby or --lobby";
    return std::nullopt;
  }
  // A slot number has a meaning within one character's kit, so the character must be named; the
  // default that ChosenCharacter would pick does not count here.
  if (o.peerKitItem && !o.character) {
    error = "--peer-kit-item names an item of the client's kit: it needs --character";
    return std::nullopt;
  }
  // The scene replaces the usual start-up and runs alone, so options that bring a battle, a bot or
  // a tester into it are refused. o.bot also covers --bot-plan, which sets it, although the
  // message names --bot.
  if (o.walkerScene && (o.battle || o.bot || o.serveBattlePort || !o.battleHost.empty() || o.testerTools)) {
    error = "--walker-scene loads the walker's test scene alone: it cannot be combined with --battle, --bot, "
            "--battle-server, --serve-battle or --tester-tools";
    return std::nullopt;
  }
  // Differs from the lobby tour in allowing --lobby: it needs a lobby and no match, but the lobby
  // may be another server.
  if (o.sceneTour && (!o.noMatch || o.noLobby)) {
    error = "--scene-tour takes the lobby's scene flow around without a match: it needs --no-match and cannot be "
            "combined with --no-lobby";
    return std::nullopt;
  }
  // Side 1 is the default and cannot be told from an explicit "--side 1", so that one passes in
  // any combination; in effect this rule is about side 2.
  if (o.side != 1 && (!o.battleHost.empty() || o.noLobby || !o.lobbyHost.empty())) {
    error = "--side is the loopback battle's: it cannot be combined with --battle-server, --lobby or --no-lobby";
    return std::nullopt;
  }
  // The two are opposite roles: one names a battle server to connect to, the other makes this
  // process serve the battle.
  if (!o.battleHost.empty() && o.serveBattlePort) {
    error = "--battle-server and --serve-battle cannot be combined";
    return std::nullopt;
  }
  // It is the loopback lobby that names the battle server to the client, so without that lobby the
  // address would reach nobody.
  if (!o.battleHost.empty() && (o.noLobby || !o.lobbyHost.empty())) {
    error = "--battle-server is the loopback lobby's battle server: it cannot be combined with --lobby or --no-lobby";
    return std::nullopt;
  }
  // "--matches 1" equals the default and passes everywhere. --serve-battle is left out of this
  // list on purpose of the option's second meaning: there N counts the battles that the server
  // plays.
  if (o.matches > 1 && (o.noMatch || o.battle || o.noLobby || !o.lobbyHost.empty())) {
    error = "--matches plays the loopback lobby's matches: it cannot be combined with --no-match, --battle, "
            "--lobby or --no-lobby";
    return std::nullopt;
  }
  // The linger applies to the end screen of a lobby's match, so it needs a lobby, a match and a
  // client; --lobby stays allowed, as another lobby can start a match too.
  if (o.resultLinger && (o.noMatch || o.serveBattlePort || o.noLobby)) {
    error = "--result-linger is the lobby match's end screen: it cannot be combined with --no-match, --serve-battle "
            "or --no-lobby";
    return std::nullopt;
  }
  // Reads the flag and not the lead itself, which has a value even when the user gave none;
  // testing the value would refuse --strike-after-wire on its own.
  if (o.strikeLeadGiven && o.strikeAfterWire) {
    error = "--strike-lead and --strike-after-wire each time the strike: they cannot be combined";
    return std::nullopt;
  }
  // Together with the check above this covers the three pairs of the three timing options, so at
  // most one of them decides when the strike begins.
  if (o.strikeAfterBreaks && (o.strikeLeadGiven || o.strikeAfterWire)) {
    error = "--strike-after-breaks times the strike as --strike-lead and --strike-after-wire do: they cannot be "
            "combined";
    return std::nullopt;
  }
  if (o.noUpdate && !o.updateAddress.empty()) {
    error = "--update and --no-update cannot be combined";
    return std::nullopt;
  }
  // The faults are played by the loopback update server, which by the usage text serves when no
  // address is given. Both an address and a skipped update would leave the fault without effect.
  if (!o.updateFault.empty() && (o.noUpdate || !o.updateAddress.empty())) {
    error = "--update-fault is the loopback update server's: it cannot be combined with --update or --no-update";
    return std::nullopt;
  }
  // A time limit on an update that does not run would be ignored silently, so the pair is refused
  // instead.
  if (o.noUpdate && o.updateTimeout) {
    error = "--update-timeout and --no-update cannot be combined";
    return std::nullopt;
  }
  // Reached when the arguments and the combinations all passed; the value converts into a filled
  // optional. Code that builds a HostOptions in another way does not get these guarantees and has
  // to keep the rules itself.
  return o;
}

// An explicit --character wins over everything; 0 stands for none chosen. Without one, --battle
// selects another default than a run through the lobby does.
int ChosenCharacter(const HostOptions& o) {
  if (o.character) return o.character;
  return o.battle ? kSecondCharacter : kFirstCharacter;
}

// The match index counts from 0. With --matches 3 and no --character, the indices 0, 1 and 2 give
// the first, the fourth and again the first character. An explicit character or a single match
// skips the alternation.
int MatchCharacter(const HostOptions& o, int matchIndex) {
  // When several matches are played the parser has refused --battle, so the even matches fall
  // through to kFirstCharacter and the alternation is between two fixed characters.
  if (!o.character && o.matches > 1 && matchIndex % 2 == 1) return kFourthCharacter;
  return ChosenCharacter(o);
}

}  // namespace kestrel::host
