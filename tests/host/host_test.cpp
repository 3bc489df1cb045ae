// The host program's command line and the phases of a run, with scripted stages
// and a manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "core/Refusals.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "host/Host.h"
#include "script/LuaEnv.h"
#include "script/ScriptStop.h"
#include "support/TempDir.h"

using namespace kestrel::host;

// Each block parses one command line and checks the fields it should set. Several earlier results
// are kept and read again further down as the counterexample: `drop` was parsed without the later
// switches, so it shows that those flags stay false when nobody asks for them.
TEST(HostOptions, ParsesEveryOption) {
  // One string serves the whole test. A parse that succeeds leaves it unread except in a failure
  // message, while a parse that is refused fills it with the reason, which is what the search for
  // "--room-match" below relies on.
  std::string error;
  // Both spellings of a value are mixed here on purpose: "--frames 12" takes the next argument,
  // "--seconds=1.5" takes the text after the equals sign.
  auto o = ParseHostOptions({"--frames", "12", "--seconds=1.5", "--data", "d", "--verbose"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->frames, 12);
  EXPECT_DOUBLE_EQ(*o->seconds, 1.5);
  EXPECT_EQ(o->dataDir, "d");
  EXPECT_TRUE(o->verbose);
  EXPECT_FALSE(o->help);

  auto d = ParseHostOptions({}, error);
  ASSERT_TRUE(d);
  // The two bounds are optional values, so this asks whether they were given and not whether they
  // are zero. The difference matters because "--frames 0" is a real bound that runs no frame,
  // while an absent one leaves the run unbounded.
  EXPECT_FALSE(d->frames || d->seconds);
  EXPECT_EQ(d->dataDir, "data");
  EXPECT_TRUE(d->updateAddress.empty());
  EXPECT_FALSE(d->noUpdate);

  auto u = ParseHostOptions({"--update", "https://example.test/up", "--persistent=p"}, error);
  ASSERT_TRUE(u) << error;
  EXPECT_EQ(u->updateAddress, "https://example.test/up");
  EXPECT_EQ(u->persistentDir, "p");
  auto n = ParseHostOptions({"--no-update"}, error);
  ASSERT_TRUE(n) << error;
  EXPECT_TRUE(n->noUpdate);
  EXPECT_FALSE(n->updateTimeout);
  auto t = ParseHostOptions({"--update-timeout", "2.5"}, error);
  ASSERT_TRUE(t) << error;
  EXPECT_DOUBLE_EQ(*t->updateTimeout, 2.5);
  EXPECT_FALSE(n->noLobby);
  EXPECT_TRUE(n->lobbyHost.empty());
  auto l = ParseHostOptions({"--lobby", "lobby.example.test:9400"}, error);
  ASSERT_TRUE(l) << error;
  EXPECT_EQ(l->lobbyHost, "lobby.example.test");
  EXPECT_EQ(l->lobbyPort, 9400);
  // The port is what follows the last colon, so an IPv6 host keeps its own colons: "::1:65535"
  // splits into "::1" and 65535, which is also the highest port accepted.
  auto v6 = ParseHostOptions({"--lobby=::1:65535"}, error);
  ASSERT_TRUE(v6) << error;
  EXPECT_EQ(v6->lobbyHost, "::1");
  auto off = ParseHostOptions({"--no-lobby"}, error);
  ASSERT_TRUE(off) << error;
  EXPECT_TRUE(off->noLobby);
  auto fault = ParseHostOptions({"--update-fault", "list"}, error);
  ASSERT_TRUE(fault) << error;
  EXPECT_EQ(fault->updateFault, "list");
  // The count after this switch is optional. The next argument here is another option and not a
  // number, so it is left for the parser's next step and the count falls back to 1.
  auto drop = ParseHostOptions({"--lobby-drop", "--no-match"}, error);
  ASSERT_TRUE(drop) << error;
  EXPECT_TRUE(drop->lobbyDrop);
  EXPECT_EQ(drop->lobbyDrops, 1);
  // With a number behind it the same switch consumes that argument as its count, and "--no-match"
  // after it must still be recognised.
  auto drops = ParseHostOptions({"--lobby-drop", "5", "--no-match"}, error);
  ASSERT_TRUE(drops) << error;
  EXPECT_TRUE(drops->lobbyDrop);
  EXPECT_EQ(drops->lobbyDrops, 5);
  EXPECT_TRUE(drops->noMatch);
  EXPECT_FALSE(off->lobbyDrop);
  auto battleDrop = ParseHostOptions({"--battle-drop", "--rounds", "1"}, error);
  ASSERT_TRUE(battleDrop) << error;
  EXPECT_TRUE(battleDrop->battleDrop);
  EXPECT_EQ(battleDrop->battleDrops, 1);
  auto battleDrops = ParseHostOptions({"--battle-drop=7"}, error);
  ASSERT_TRUE(battleDrops) << error;
  EXPECT_EQ(battleDrops->battleDrops, 7);
  EXPECT_FALSE(drop->battleDrop);
  auto matchLobbyDrop = ParseHostOptions({"--match-lobby-drop", "--bot"}, error);
  ASSERT_TRUE(matchLobbyDrop) << error;
  EXPECT_TRUE(matchLobbyDrop->matchLobbyDrop);
  EXPECT_FALSE(drop->matchLobbyDrop);
  auto recheck = ParseHostOptions({"--match-recheck", "--bot"}, error);
  ASSERT_TRUE(recheck) << error;
  EXPECT_TRUE(recheck->matchRecheck);
  EXPECT_FALSE(drop->matchRecheck);
  auto sessionEnd = ParseHostOptions({"--session-end", "--no-match"}, error);
  ASSERT_TRUE(sessionEnd) << error;
  EXPECT_TRUE(sessionEnd->sessionEnd);
  EXPECT_FALSE(drop->sessionEnd);
  auto stall = ParseHostOptions({"--lobby-stall", "--no-match"}, error);
  ASSERT_TRUE(stall) << error;
  EXPECT_TRUE(stall->lobbyStall);
  EXPECT_FALSE(drop->lobbyStall);
  auto noName = ParseHostOptions({"--no-name", "--no-match"}, error);
  ASSERT_TRUE(noName) << error;
  EXPECT_TRUE(noName->noName);
  EXPECT_FALSE(drop->noName);
  auto closing = ParseHostOptions({"--server-closing", "--no-match"}, error);
  ASSERT_TRUE(closing) << error;
  EXPECT_TRUE(closing->serverClosing);
  EXPECT_FALSE(drop->serverClosing);
  auto burst = ParseHostOptions({"--lobby-burst", "--no-match"}, error);
  ASSERT_TRUE(burst) << error;
  EXPECT_TRUE(burst->lobbyBurst);
  EXPECT_FALSE(drop->lobbyBurst);
  auto room = ParseHostOptions({"--room-events", "--no-match"}, error);
  ASSERT_TRUE(room) << error;
  EXPECT_TRUE(room->roomEvents);
  EXPECT_FALSE(drop->roomEvents);
  auto roomMatch = ParseHostOptions({"--room-match", "--no-match"}, error);
  ASSERT_TRUE(roomMatch) << error;
  EXPECT_TRUE(roomMatch->roomMatch);
  EXPECT_FALSE(drop->roomMatch);
  auto device = ParseHostOptions({"--no-network", "--party-refusal", "--no-match"}, error);
  ASSERT_TRUE(device) << error;
  EXPECT_TRUE(device->noNetwork);
  EXPECT_TRUE(device->partyRefusal);
  EXPECT_FALSE(drop->noNetwork || drop->partyRefusal);
  auto marked = ParseHostOptions({"--marked-mode"}, error);
  ASSERT_TRUE(marked) << error;
  EXPECT_TRUE(marked->markedMode);
  EXPECT_FALSE(drop->markedMode);
  auto placement = ParseHostOptions({"--rank-placement", "--matches", "2"}, error);
  ASSERT_TRUE(placement) << error;
  EXPECT_TRUE(placement->rankPlacement);
  EXPECT_FALSE(drop->rankPlacement);
  auto loss = ParseHostOptions({"--rank-loss"}, error);
  ASSERT_TRUE(loss) << error;
  // Loss and placement are separate results of the same match, so asking for one must leave the
  // other unset.
  EXPECT_TRUE(loss->rankLoss && !loss->rankPlacement);
  auto items = ParseHostOptions({"--prep-items"}, error);
  ASSERT_TRUE(items) << error;
  EXPECT_TRUE(items->prepItems);
  EXPECT_FALSE(ParseHostOptions({"--prep-items", "--no-match"}, error)) << "it needs the lobby's match";
  auto values = ParseHostOptions({"--side-values"}, error);
  ASSERT_TRUE(values) << error;
  EXPECT_TRUE(values->sideValues && !values->prepItems);
  EXPECT_FALSE(ParseHostOptions({"--side-values", "--no-lobby"}, error));
  // The roster switch depends on the room's match, which in turn needs "--no-match". The order on
  // the command line does not matter to that check: the switch it depends on may come before it,
  // as here.
  auto roster = ParseHostOptions({"--no-match", "--room-match", "--results-roster"}, error);
  ASSERT_TRUE(roster) << error;
  EXPECT_TRUE(roster->resultsRoster && roster->roomMatch);
  EXPECT_FALSE(ParseHostOptions({"--no-match", "--results-roster"}, error)) << "it needs the room's match";
  // The refused parse just above has overwritten the error, and the message must name the option
  // that would satisfy the requirement.
  EXPECT_NE(error.find("--room-match"), std::string::npos) << error;
  auto restart = ParseHostOptions({"--restart", "--no-match"}, error);
  ASSERT_TRUE(restart) << error;
  EXPECT_TRUE(restart->restart);
  EXPECT_FALSE(drop->restart);
  // The seed is the largest unsigned 64-bit number, 2^64 - 1, so a parser that went through a
  // signed or floating type would refuse or round it. Zero peer players is likewise the lowest
  // accepted count and must not be taken for "not given".
  auto match = ParseHostOptions({"--battle-server", "127.0.0.1:4100", "--rounds", "3", "--round-seconds=2.5",
                                 "--peer-players", "0", "--seed", "18446744073709551615", "--no-match"},
                                error);
  ASSERT_TRUE(match) << error;
  EXPECT_EQ(match->battleHost, "127.0.0.1");
  EXPECT_EQ(match->battlePort, 4100);
  EXPECT_EQ(match->rounds, 3);
  EXPECT_DOUBLE_EQ(match->roundSeconds, 2.5);
  // This flag records that the length was typed on the command line. The value alone could not
  // tell a typed length from the default, and a bot run uses its plan's rounds when nothing was
  // typed.
  EXPECT_TRUE(match->roundSecondsGiven);
  EXPECT_EQ(match->peerPlayers, 0);
  EXPECT_EQ(match->seed, UINT64_MAX);
  EXPECT_TRUE(match->noMatch);
  EXPECT_FALSE(match->prepSeconds) << "the peer's own preparation";
  auto prep = ParseHostOptions({"--battle", "--prep-seconds", "17"}, error);
  ASSERT_TRUE(prep) << error;
  // The preparation time is optional, and comparing it with a plain number also fails if it was
  // never set.
  EXPECT_EQ(prep->prepSeconds, 17.0);
  auto serve = ParseHostOptions({"--serve-battle", "4101", "--matches", "3"}, error);
  ASSERT_TRUE(serve) << error;
  EXPECT_EQ(serve->serveBattlePort, 4101);
  EXPECT_EQ(serve->matches, 3);
  EXPECT_EQ(ParseHostOptions({}, error)->matches, 1);
  // The bot's seed is optional: a following whole number is it, anything else the next option.
  auto bot = ParseHostOptions({"--bot", "--battle"}, error);
  ASSERT_TRUE(bot) << error;
  EXPECT_TRUE(bot->bot && bot->battle);
  EXPECT_FALSE(bot->roundSecondsGiven);  // the rounds are then the bot plan's
  EXPECT_EQ(bot->botSeed, 1u);
  EXPECT_TRUE(bot->botPlan.empty());
  // The short road plays the second sample character unless one is chosen; the main road the first.
  EXPECT_EQ(ChosenCharacter(*bot), kSecondCharacter);
  EXPECT_EQ(ChosenCharacter(*ParseHostOptions({"--bot"}, error)), kFirstCharacter);
  auto chosen = ParseHostOptions({"--battle", "--character", "1"}, error);
  ASSERT_TRUE(chosen) << error;
  EXPECT_EQ(ChosenCharacter(*chosen), kFirstCharacter);
  EXPECT_EQ(ChosenCharacter(*ParseHostOptions({"--battle", "--character", "2000"}, error)), kShieldCharacter);
  // Several matches: every second one plays the fourth sample character, unless one is chosen for all.
  const struct {
    // Each row holds a command line and the characters expected for matches 0, 1 and 2. A match
    // index beyond the requested number of matches is still a valid question: "--bot" alone plays
    // one match and answers the first character for all three.
    std::vector<std::string> args;
    int first, second, third;
  } matchCases[] = {
      {{"--bot"}, kFirstCharacter, kFirstCharacter, kFirstCharacter},
      {{"--bot", "--matches", "3"}, kFirstCharacter, kFourthCharacter, kFirstCharacter},
      {{"--matches", "2", "--character", "3"}, kSecondCharacter, kSecondCharacter, kSecondCharacter},
      {{"--character", "2500"}, kFourthCharacter, kFourthCharacter, kFourthCharacter},
  };
  // With three matches the choice goes first, fourth, first, so the odd indexes get the fourth
  // character. A character chosen on the command line switches that alternation off, as the two
  // last rows show.
  for (const auto& c : matchCases) {
    auto o = ParseHostOptions(c.args, error);
    ASSERT_TRUE(o) << error;
    // The number of arguments is printed as the row's label. It is enough to tell the rows apart,
    // since they have 1, 3, 4 and 2 arguments; a new row of the same length would need a better
    // label.
    EXPECT_EQ(MatchCharacter(*o, 0), c.first) << c.args.size();
    EXPECT_EQ(MatchCharacter(*o, 1), c.second) << c.args.size();
    EXPECT_EQ(MatchCharacter(*o, 2), c.third) << c.args.size();
  }
  // The accepted numbers form a list and not a range: 1 and 3 are in it, 2 is not.
  EXPECT_FALSE(ParseHostOptions({"--character", "2"}, error));
  // The 42 is consumed as the seed, and the option behind it must then be read from the right
  // place, which the frame count of 3 confirms.
  auto seeded = ParseHostOptions({"--bot", "42", "--frames", "3"}, error);
  ASSERT_TRUE(seeded) << error;
  EXPECT_EQ(seeded->botSeed, 42u);
  EXPECT_EQ(seeded->frames, 3);
  // An unset kind has to stay distinct from kind 0, because 0 is inside the accepted range of 0 to
  // 255.
  EXPECT_EQ(seeded->strikeKind, std::nullopt) << "a shot's kill unless asked";
  auto kinded = ParseHostOptions({"--strike-kind", "8"}, error);
  ASSERT_TRUE(kinded) << error;
  EXPECT_EQ(kinded->strikeKind, 8);
  auto held = ParseHostOptions({"--character", "2500", "--peer-kit-item", "2502"}, error);
  ASSERT_TRUE(held) << error;
  EXPECT_EQ(held->peerKitItem, 2502);
  auto planned = ParseHostOptions({"--bot=7", "--bot-plan", "p.json"}, error);
  ASSERT_TRUE(planned) << error;
  EXPECT_EQ(planned->botSeed, 7u);
  EXPECT_EQ(planned->botPlan, "p.json");
  // Naming a plan turns the bot on by itself, so "--bot" need not be repeated.
  auto implied = ParseHostOptions({"--bot-plan=q.json"}, error);
  ASSERT_TRUE(implied) << error;
  EXPECT_TRUE(implied->bot);
}

// The battle roads' switches, each with what it needs, set their own field and no other road's.
TEST(HostOptions, BattleRoadSwitchesSetOnlyTheirOwnField) {
  // Each row pairs an option's spelling with a pointer to the field it sets. A new switch of this
  // sort needs one more row here, and the loops below then check it against all the others in both
  // directions.
  const std::pair<const char*, bool HostOptions::*> switches[] = {
      {"--hostile-peer", &HostOptions::hostilePeer},    {"--mid-round-join", &HostOptions::midRoundJoin},
      {"--peers-lie", &HostOptions::peersLie},          {"--down-forms", &HostOptions::downForms},
      {"--break-watched-camera", &HostOptions::breakWatchedCamera},
      {"--wound-watched-mates", &HostOptions::woundWatchedMates},
      {"--fell-watched-mates", &HostOptions::fellWatchedMates},
      {"--peer-tools", &HostOptions::peerTools},        {"--variant-b", &HostOptions::variantB},
      {"--control-modes", &HostOptions::controlModes},  {"--skip-replay", &HostOptions::skipReplay},
      {"--culling", &HostOptions::culling},             {"--battle-hooks", &HostOptions::battleHooks},
      {"--look-tracking", &HostOptions::lookTracking},  {"--dart-pickup", &HostOptions::dartPickup},
      {"--device-notice", &HostOptions::deviceNotice},  {"--target-contest", &HostOptions::targetContest},
      {"--repeat-removals", &HostOptions::repeatRemovals},  {"--board-break-reports", &HostOptions::boardBreakReports},
      {"--drone-shot-driven", &HostOptions::droneShotDriven},  {"--drone-disabled", &HostOptions::droneDisabled},
      {"--hum-effect", &HostOptions::humEffect},        {"--peer-throw", &HostOptions::peerThrow},
      {"--notice-flood", &HostOptions::noticeFlood},    {"--trickled-start", &HostOptions::trickledStart},
      {"--window-refused", &HostOptions::windowRefused},  {"--late-board-answer", &HostOptions::lateBoardAnswer},
      {"--auto-rope", &HostOptions::autoRope},          {"--carry-at-strike", &HostOptions::carryAtStrike},
      {"--strike-relays", &HostOptions::strikeRelays},
      {"--down-lying-down", &HostOptions::downLyingDown},  {"--down-getting-up", &HostOptions::downGettingUp},
  };
  // Each switch is parsed with "--battle", which gives it the loopback battle that these roads
  // need; some of them are refused where no battle is played.
  for (const auto& [name, field] : switches) {
    std::string error;
    auto o = ParseHostOptions({"--battle", name}, error);
    ASSERT_TRUE(o) << name << ": " << error;
    // The inner loop reads the field of each row and expects true just where the names match, so a
    // switch that writes to a neighbour's field fails twice: its own field is false and the other
    // one is true. The string view makes this a comparison of text and not of pointers.
    for (const auto& [other, otherField] : switches)
      EXPECT_EQ((*o).*otherField, std::string_view(other) == name) << name << " " << other;
  }
}

// A refused line must give no options at all and a message that tells the user what was wrong. The
// rows cover missing values, bad numbers, both ends of the ranges, unknown options and pairs of
// options that contradict each other.
TEST(HostOptions, RejectsBadCommandLines) {
  struct Case {
    std::vector<std::string> args;
    // This is a fragment to be found somewhere in the message. The first row for an option usually
    // gives the whole rule, and those after it only the part that changes, such as "not '65536'".
    std::string error;
  };
  // The ranges are pinned just outside their limits: 0 and 65536 for a port, 0 and 100 for the
  // rounds, 16 for the peer players. Numbers too long for their type are refused, neither wrapped
  // nor clamped, and so are "nan" and "inf", which ordinary floating-point parsing would accept.
  // An optional count that is a number but out of range, as in "--lobby-drop 21", is still taken
  // as the count and refused, and not passed on as the next option.
  const Case cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-1"}, "--frames takes a whole number of 0 or more, not '-1'"},
      {{"--frames", "3x"}, "not '3x'"},
      {{"--frames", "99999999999999999999"}, "not '99999999999999999999'"},
      {{"--seconds", "nan"}, "--seconds takes a number of 0 or more, not 'nan'"},
      {{"--seconds", "inf"}, "not 'inf'"},
      {{"--seconds", ""}, "not ''"},
      {{"--data", ""}, "--data needs a folder"},
      {{"--verbose=yes"}, "--verbose takes no value"},
      {{"--fast"}, "unknown option '--fast'"},
      {{"frames"}, "unknown option 'frames'"},
      {{"--update", "ftp://x/"}, "--update takes an http or https address, not 'ftp://x/'"},
      {{"--update", "http://x/", "--no-update"}, "cannot be combined"},
      {{"--persistent", ""}, "--persistent needs a folder"},
      {{"--update-timeout", "0"}, "--update-timeout takes a number of seconds above 0, not '0'"},
      {{"--update-timeout", "x"}, "not 'x'"},
      {{"--update-timeout", "5", "--no-update"}, "cannot be combined"},
      {{"--update-fault", "all"},
       "--update-fault takes list, file, version, no-list, app, redirect, no-length or refused-bytes, not 'all'"},
      {{"--update-fault", "list", "--no-update"}, "--update-fault is the loopback update server's"},
      {{"--update-fault=file", "--update", "http://x/"}, "cannot be combined with --update or --no-update"},
      {{"--lobby", "host"}, "--lobby takes HOST:PORT with a port of 1 to 65535, not 'host'"},
      {{"--lobby", "host:0"}, "not 'host:0'"},
      {{"--lobby", "host:65536"}, "not 'host:65536'"},
      {{"--lobby", ":80"}, "not ':80'"},
      {{"--lobby", "host:8x"}, "not 'host:8x'"},
      {{"--lobby", "h:1", "--no-lobby"}, "--lobby and --no-lobby cannot be combined"},
      {{"--battle-server", "h"}, "--battle-server takes HOST:PORT with a port of 1 to 65535, not 'h'"},
      {{"--battle-server", "h:1", "--serve-battle", "2"}, "cannot be combined"},
      {{"--battle-server", "h:1", "--no-lobby"}, "cannot be combined with --lobby or --no-lobby"},
      {{"--serve-battle", "0"}, "--serve-battle takes a port of 1 to 65535, not '0'"},
      {{"--rounds", "0"}, "--rounds takes a whole number of 1 to 99, not '0'"},
      {{"--rounds", "100"}, "not '100'"},
      {{"--peer-players", "16"}, "--peer-players takes a whole number of 0 to 15, not '16'"},
      {{"--side", "3"}, "--side takes 1 or 2, not '3'"},
      {{"--side", "0"}, "not '0'"},
      {{"--side", "2", "--no-lobby"}, "--side is the loopback battle's"},
      {{"--side", "2", "--battle-server", "h:1"}, "cannot be combined with --battle-server, --lobby or --no-lobby"},
      {{"--round-seconds", "0.5"}, "--round-seconds takes a number of 1 to 600, not '0.5'"},
      {{"--strike-lead", "31"}, "--strike-lead takes a number of 1 to 30, not '31'"},
      {{"--strike-after-wire", "-1"}, "--strike-after-wire takes a number of 0 to 30, not '-1'"},
      {{"--strike-lead", "5", "--strike-after-wire", "0"}, "--strike-lead and --strike-after-wire each time the strike"},
      {{"--strike-after-breaks", "31"}, "--strike-after-breaks takes a number of 0 to 30, not '31'"},
      {{"--strike-after-wire", "0", "--strike-after-breaks", "0"}, "--strike-after-breaks times the strike"},
      {{"--result-linger", "0"}, "--result-linger takes a number of 1 to 60, not '0'"},
      {{"--result-linger", "5", "--no-match"}, "--result-linger is the lobby match's end screen"},
      {{"--strike-kind", "256"}, "--strike-kind takes a whole number of 0 to 255, not '256'"},
      {{"--strike-kind", "-1"}, "not '-1'"},
      {{"--strike-kind", "99999999999999999999"}, "not '99999999999999999999'"},
      {{"--prep-seconds", "0.5"}, "--prep-seconds takes a number of 1 to 60, not '0.5'"},
      {{"--prep-seconds", "61"}, "not '61'"},
      {{"--matches", "0"}, "--matches takes a whole number of 1 to 20, not '0'"},
      {{"--matches", "21"}, "not '21'"},
      {{"--matches", "2", "--battle"}, "--matches plays the loopback lobby's matches"},
      {{"--matches", "2", "--no-match"}, "cannot be combined with --no-match"},
      {{"--lobby-drop", "--no-lobby"}, "--lobby-drop is the loopback lobby's"},
      {{"--lobby-drop", "--lobby", "h:1"}, "cannot be combined with --lobby, --no-lobby or --battle"},
      {{"--lobby-drop", "--battle"}, "cannot be combined"},
      {{"--battle-drop", "--battle"}, "--battle-drop is the loopback match's"},
      {{"--battle-drop", "--battle-server", "h:1"}, "cannot be combined with --lobby, --no-lobby, --battle"},
      {{"--battle-drop-unknown", "--no-match"}, "--battle-drop-unknown is the loopback match's"},
      {{"--battle-drop", "--no-match"}, "--battle-drop is the loopback match's"},
      {{"--battle-drop=0"}, "--battle-drop takes a count of 1 to 20, not '0'"},
      {{"--battle-drop", "100"}, "not '100'"},
      {{"--match-lobby-drop", "--no-match"}, "--match-lobby-drop is the loopback lobby's during its match"},
      {{"--match-lobby-drop", "--lobby-drop"}, "cannot be combined with --lobby, --no-lobby, --battle"},
      {{"--service-closed", "--match-lobby-drop"}, "--service-closed is the loopback lobby's during its match"},
      {{"--match-lobby-drop", "--battle"}, "cannot be combined"},
      {{"--match-lobby-drop=1"}, "--match-lobby-drop takes no value"},
      {{"--match-recheck", "--no-match"}, "--match-recheck is the loopback lobby's before its match"},
      {{"--match-recheck", "--match-lobby-drop"}, "cannot be combined with --lobby, --no-lobby, --battle"},
      {{"--session-end", "--battle"}, "--session-end is the loopback lobby's"},
      {{"--session-end", "--lobby-drop"}, "cannot be combined with --lobby, --no-lobby, --battle"},
      {{"--session-end=1"}, "--session-end takes no value"},
      {{"--lobby-stall", "--no-lobby"}, "--lobby-stall is the loopback lobby's"},
      {{"--lobby-stall", "--session-end"}, "cannot be combined with --lobby, --no-lobby, --battle"},
      {{"--lobby-stall=1"}, "--lobby-stall takes no value"},
      {{"--no-name", "--battle"}, "--no-name is the loopback lobby's account"},
      {{"--no-name", "--session-end"}, "cannot be combined with --lobby, --no-lobby, --battle"},
      {{"--no-name=1"}, "--no-name takes no value"},
      {{"--server-closing", "--battle"}, "--server-closing is the loopback lobby's"},
      {{"--server-closing", "--session-end"}, "cannot be combined with --lobby, --no-lobby, --battle"},
      {{"--lobby-burst", "--no-lobby"}, "--lobby-burst is the loopback lobby's"},
      {{"--lobby-burst=1"}, "--lobby-burst takes no value"},
      {{"--room-events", "--battle"}, "--room-events is the loopback lobby's"},
      {{"--room-events", "--no-lobby"}, "--room-events is the loopback lobby's"},
      {{"--room-events=1"}, "--room-events takes no value"},
      {{"--room-match"}, "--room-match is the loopback lobby's and plays no lobby match of its own"},
      {{"--room-match", "--no-match", "--battle"}, "--room-match is the loopback lobby's"},
      {{"--room-match=1"}, "--room-match takes no value"},
      {{"--restart", "--battle"}, "--restart needs the lobby's sign-in and settings"},
      {{"--restart", "--no-lobby"}, "cannot be combined with --no-lobby, --battle"},
      {{"--app-events", "--no-lobby"}, "--app-events waits for the lobby's sign-in"},
      {{"--app-events=1"}, "--app-events takes no value"},
      {{"--lobby-tour"}, "--lobby-tour is the loopback lobby's road without a match: it needs --no-match"},
      {{"--lobby-tour", "--no-match", "--lobby", "127.0.0.1:9"}, "--lobby-tour is the loopback lobby's"},
      {{"--lobby-tour=1"}, "--lobby-tour takes no value"},
      {{"--scene-tour"}, "--scene-tour takes the lobby's scene flow around without a match: it needs --no-match"},
      {{"--scene-tour", "--no-match", "--no-lobby"}, "--scene-tour takes the lobby's scene flow around"},
      {{"--character", "2500", "--peer-kit-item", "0"}, "--peer-kit-item takes an item slot of 1 to 65535, not '0'"},
      {{"--character", "2500", "--peer-kit-item", "65536"}, "not '65536'"},
      {{"--peer-kit-item", "2502"}, "--peer-kit-item names an item of the client's kit: it needs --character"},
      {{"--walker-scene", "--battle"}, "--walker-scene loads the walker's test scene alone"},
      {{"--walker-scene", "--bot"}, "cannot be combined with --battle, --bot"},
      {{"--walker-scene", "--serve-battle", "4000"}, "--walker-scene loads the walker's test scene alone"},
      {{"--no-network", "--app-events"}, "--no-network is the client's device"},
      {{"--no-network=1"}, "--no-network takes no value"},
      {{"--party-refusal", "--no-lobby"}, "--party-refusal is the loopback lobby's"},
      {{"--party-refusal=1"}, "--party-refusal takes no value"},
      {{"--marked-mode", "--no-match"}, "--marked-mode is the loopback lobby's match"},
      {{"--marked-mode", "--serve-battle", "9000"}, "cannot be combined with --lobby, --no-lobby, --serve-battle"},
      {{"--marked-mode=1"}, "--marked-mode takes no value"},
      {{"--rank-placement", "--no-lobby"}, "--rank-placement is the loopback lobby's match results"},
      {{"--rank-placement=1"}, "--rank-placement takes no value"},
      {{"--rank-loss", "--rank-placement"}, "--rank-loss is the loopback lobby's match results"},
      {{"--battle-hooks", "--no-match"}, "--battle-hooks needs a battle with the scripts running"},
      {{"--down-forms", "--battle-server", "127.0.0.1:9"}, "--down-forms is the loopback battle's"},
      {{"--down-forms", "--no-match"}, "--down-forms is the loopback battle's"},
      {{"--down-getting-up", "--down-lying-down"}, "--no-lobby, --no-match or --down-lying-down"},
      {{"--battle-hooks", "--serve-battle", "9000"}, "cannot be combined with --no-lobby, --serve-battle"},
      {{"--battle-hooks=1"}, "--battle-hooks takes no value"},
      {{"--culling", "--no-match"}, "--culling needs a battle"},
      {{"--culling", "--no-lobby"}, "cannot be combined with --no-lobby, --serve-battle or --no-match"},
      {{"--culling=1"}, "--culling takes no value"},
      {{"--control-modes=1"}, "--control-modes takes no value"},
      {{"--look-tracking=1"}, "--look-tracking takes no value"},
      {{"--variant-b=1"}, "--variant-b takes no value"},
      {{"--skip-replay=1"}, "--skip-replay takes no value"},
      {{"--peer-tools=1"}, "--peer-tools takes no value"},
      {{"--peers-lie", "--battle-server", "127.0.0.1:9"},
       "--peers-lie is the loopback battle's: it cannot be combined with --battle-server, --lobby, --no-lobby or "
       "--no-match"},
      {{"--mid-round-join", "--no-match"}, "--mid-round-join is the loopback battle's"},
      {{"--board-break-reports", "--no-lobby"}, "--board-break-reports is the loopback battle's"},
      {{"--late-board-answer", "--no-match"}, "--late-board-answer is the loopback battle's"},
      {{"--drone-shot-driven", "--no-match"}, "--drone-shot-driven is the loopback battle's"},
      {{"--drone-disabled", "--battle-server", "127.0.0.1:9"}, "--drone-disabled is the loopback battle's"},
      {{"--hum-effect", "--no-lobby"}, "--hum-effect is the loopback battle's"},
      {{"--peer-throw", "--no-match"}, "--peer-throw is the loopback battle's"},
      {{"--notice-flood", "--no-lobby"}, "--notice-flood is the loopback battle's"},
      {{"--trickled-start", "--battle-server", "127.0.0.1:9"}, "--trickled-start is the loopback battle's"},
      {{"--window-refused", "--no-match"}, "--window-refused is the loopback battle's"},
      {{"--carry-at-strike", "--no-lobby"}, "--carry-at-strike is the loopback battle's"},
      {{"--hostile-peer", "--lobby", "127.0.0.1:9"}, "--hostile-peer is the loopback battle's"},
      {{"--break-watched-camera", "--no-lobby"}, "--break-watched-camera is the loopback battle's"},
      {{"--peer-tools", "--battle-server", "127.0.0.1:9"}, "--peer-tools is the loopback battle's"},
      {{"--dart-pickup", "--no-match"}, "--dart-pickup is the loopback battle's"},
      {{"--device-notice", "--lobby", "127.0.0.1:9"}, "--device-notice is the loopback battle's"},
      {{"--target-contest", "--no-lobby"}, "--target-contest is the loopback battle's"},
      {{"--repeat-removals", "--no-match"}, "--repeat-removals is the loopback battle's"},
      {{"--variant-b", "--no-match"}, "--variant-b is the loopback battle's"},
      {{"--control-modes", "--no-match"}, "--control-modes needs a battle"},
      {{"--auto-rope", "--no-lobby"}, "--auto-rope needs a battle"},
      {{"--look-tracking", "--no-lobby"}, "--look-tracking needs a battle"},
      {{"--skip-replay", "--serve-battle", "9000"},
       "--skip-replay needs a battle: it cannot be combined with --no-lobby, --serve-battle or --no-match"},
      {{"--result-actions", "--no-match"}, "--result-actions needs the loopback lobby's match"},
      {{"--result-actions", "--lobby", "127.0.0.1:9"}, "--result-actions needs the loopback lobby's match"},
      {{"--seed", "-3"}, "--seed takes a whole number of 0 or more, not '-3'"},
      {{"--seed", "99999999999999999999999"}, "not '99999999999999999999999'"},
      {{"--bot=x"}, "--bot takes a seed of digits, not 'x'"},
      {{"--lobby-drop=0"}, "--lobby-drop takes a count of 1 to 20, not '0'"},
      {{"--lobby-drop", "21"}, "not '21'"},
      {{"--lobby-drop=x"}, "not 'x'"},
      {{"--bot=99999999999999999999999"}, "not '99999999999999999999999'"},
      {{"--bot=-1"}, "not '-1'"},
      {{"--bot-plan"}, "--bot-plan needs a value"},
      {{"--bot-plan", ""}, "--bot-plan needs a file"},
      {{"--character", "2"}, "--character takes a sample character, 1, 3, 2000, 2500, 5100, 5200, 6860, 7300, 7610, 7620, 7630, 7700, 7800, 7900, 7950, 8000, 8100, 8800, 8200, 8210, 8400, 8500, 8900, 9000, 9100, 9500, 9600, 9700 or 9800, not '2'"},
      {{"--character", "x"}, "not 'x'"},
  };
  // The error string is created anew for each row, so text left by an earlier refusal cannot
  // satisfy the search.
  for (const Case& c : cases) {
    std::string error;
    // The first argument labels a failure, so a row must have at least one.
    EXPECT_FALSE(ParseHostOptions(c.args, error)) << c.args[0];
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

namespace {

// Records what the host asked of it, and fails or quits where told.
struct Script {
  // All the stages of a test append to this one list, which is what makes the order between stages
  // visible as well as the order within one.
  std::vector<std::string> calls;
  // Each of these holds the name of the stage that should misbehave in that phase; a name left
  // unset matches none of the stages the tests add.
  std::string failStartOf, failFrameOf, quitFrameOf, throwStopOf;
  std::function<void()> onFrame;  // runs in every frame of every stage
  // Frames are numbered from 1, so the initial 0 matches no frame: a test that names a stage to
  // fail or quit must set this too.
  long at = 0;  // frame for failFrameOf / quitFrameOf
};

// A stage that does no work of its own. It notes each call before acting on the instructions in
// the shared script, so a call that fails or throws still appears in the list.
class ScriptedStage : public HostStage {
 public:
  ScriptedStage(std::string name, Script& s) : name_(std::move(name)), s_(s) {}
  std::string Name() const override { return name_; }
  bool Start(HostContext& context, std::string& error) override {
    s_.calls.push_back("start " + name_);
    // Kept in a public field so that a test can compare the folder the host hands to its stages
    // with the one given on the command line.
    dataDir_ = context.DataDir();
    // A failing start reports through the return value and the error text; the host adds the
    // stage's name to that text.
    if (s_.failStartOf == name_) {
      error = "no socket";
      return false;
    }
    return true;
  }
  // The order inside is fixed: the call is noted, the test's own hook runs, and then the scripted
  // failure or quit happens. The hook therefore still runs in the very frame that fails.
  FrameResult Frame(const FrameInfo& f, std::string& error) override {
    s_.calls.push_back("frame " + name_ + " " + std::to_string(f.frame));
    if (s_.onFrame) s_.onFrame();
    // The failure is thrown and not returned as a result, so these tests go through the host's
    // handling of exceptions. The result `Failed` is covered by the stage with the runaway script.
    if (s_.failFrameOf == name_ && f.frame == s_.at) throw std::runtime_error("bad state");
    if (s_.quitFrameOf == name_ && f.frame == s_.at) return FrameResult::Quit;
    (void)error;
    return FrameResult::Continue;
  }
  void Stop() override {
    s_.calls.push_back("stop " + name_);
    // Thrown after the call was noted, so a test can see both that the stop was attempted and that
    // it failed.
    if (s_.throwStopOf == name_) throw std::runtime_error("stuck");
  }
  std::string dataDir_;

 private:
  std::string name_;
  // A reference, because the test changes the script after the stages have been added and the
  // stages must see those changes.
  Script& s_;
};

// Gives each test a host with captured output, a temporary data folder and a clock that moves only
// when it is told to. A wait jumps straight to its deadline, so a run of ten seconds takes no real
// time and its frame count is exact.
class HostRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first function reads the time and the second one waits until a given moment. The wait
    // never moves the clock back: a deadline that has already passed leaves the time as it is.
    host_.SetClock({[this] { return now_; }, [this](double until) { if (until > now_) now_ = until; }});
    // A run of the client before this one in the process left its quality's rate behind.
    kestrel::engine::Application::SetTargetFrameRate(-1);
  }
  // The target rate belongs to the process and not to the host, so without this a rate set by one
  // test would pace the frames of the next.
  void TearDown() override { kestrel::engine::Application::SetTargetFrameRate(-1); }
  ScriptedStage& Add(const std::string& name) {
    auto stage = std::make_unique<ScriptedStage>(name, script_);
    // The reference is taken before the pointer is moved away, because the host owns the stage
    // from then on. It stays usable for as long as the host keeps the stage.
    ScriptedStage& ref = *stage;
    host_.AddStage(std::move(stage));
    return ref;
  }
  int Run(std::vector<std::string> args) {
    // The temporary folder goes in front of the test's own arguments. Without it the host would
    // look for the default folder "data" in whatever directory the tests are started from.
    args.insert(args.begin(), {"--data", dir_.path().string()});
    return host_.Run(args);
  }
  kestrel::testing::TempDir dir_;
  std::ostringstream out_, err_;
  // Declared after the two streams because members are initialised in the order of their
  // declaration and the host is built from both.
  Host host_{out_, err_};
  Script script_;
  // Starting at 100 and not at 0 keeps elapsed time apart from clock time: a bound of 0.5 seconds
  // must end at 100.5, while a host that compared the bound with the clock itself would end at
  // once.
  double now_ = 100.0;
};

}  // namespace

TEST_F(HostRun, BoundedRunStartsDrivesAndStopsStagesInOrder) {
  ScriptedStage& a = Add("engine");
  Add("modules");
  EXPECT_EQ(Run({"--frames", "2"}), kExitOk) << err_.str();
  // Starts and frames follow the order in which the stages were added, and stops go in reverse, so
  // a stage can rely on the earlier ones from its start to its stop. Within a frame each stage has
  // its turn before the next frame begins.
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"start engine", "start modules", "frame engine 1",
                                                     "frame modules 1", "frame engine 2", "frame modules 2",
                                                     "stop modules", "stop engine"}));
  // The host hands out the folder in normalised form, so the expected path is normalised in the
  // same way before the comparison.
  EXPECT_EQ(a.dataDir_, dir_.path().lexically_normal().string());
  const std::string out = out_.str();
  for (const char* line : {"kestrel: data folder ", "kestrel: started engine\n", "running for 2 frame(s)",
                           "kestrel: ran 2 frame(s)", "kestrel: stopped engine\n", "kestrel: stopped cleanly\n"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
  }
  // An undisturbed run writes its progress to standard output and leaves standard error empty.
  EXPECT_EQ(err_.str(), "");
}

TEST_F(HostRun, FramesArePacedAtTheEnginesTargetRateElseThirtyASecond) {
  Add("engine");
  struct Case {
    int rate;
    long frames;
    const char* line;
  };
  // The expected counts are the rate times half a second: 60 gives 30 frames and 50 gives 25. A
  // rate of -1 means that none was set, and the host then uses 30 a second, which gives 15.
  for (const Case& c : {Case{-1, 15, "frames paced at 30 a second"}, Case{60, 30, "frames paced at 60 a second"},
                        Case{50, 25, "frames paced at 50 a second"}}) {
    // The same host runs three times, so the clock and the captured output are reset before each
    // run. Otherwise the line of an earlier rate would still be in the text.
    now_ = 100.0;
    out_.str("");
    kestrel::engine::Application::SetTargetFrameRate(c.rate);
    EXPECT_EQ(Run({"--seconds", "0.5"}), kExitOk);
    // The count starts again with each run: the second one gives 30 and not 15 + 30.
    EXPECT_EQ(host_.FramesRun(), c.frames) << c.rate;
    // The last wait ends on the bound itself and does not overshoot it.
    EXPECT_DOUBLE_EQ(now_, 100.5);
    EXPECT_NE(out_.str().find(c.line), std::string::npos) << out_.str();
  }
}

// The quality module sets the rate during the start-up: the frames after it follow it.
TEST_F(HostRun, ARateSetDuringTheRunPacesTheFramesAfterIt) {
  Add("engine");
  // The hook runs inside the frame, and the count already includes the frame in progress, so the
  // rate changes during the third frame. The interval of that frame is still the old one, which is
  // why the sum below has three frames at 30 a second.
  script_.onFrame = [this] {
    if (host_.FramesRun() == 3) kestrel::engine::Application::SetTargetFrameRate(60);
  };
  EXPECT_EQ(Run({"--seconds", "1"}), kExitOk);
  // Three frames at 30 a second (0.1 s), then 0.9 s at 60.
  EXPECT_EQ(host_.FramesRun(), 3 + 54);
  EXPECT_NE(out_.str().find("frames paced at 30 a second"), std::string::npos);
  EXPECT_NE(out_.str().find("frames paced at 60 a second"), std::string::npos);
}

// Three frames at 30 a second take 0.1 seconds, far below the ten allowed, so the frame bound ends
// the run. No stage is added, which shows that the host also paces and counts frames without one.
TEST_F(HostRun, FirstBoundReachedEndsTheRun) {
  EXPECT_EQ(Run({"--seconds", "10", "--frames", "3"}), kExitOk);
  EXPECT_EQ(host_.FramesRun(), 3);
}

// Zero is a bound like any other: the stages start and stop with no frame between them. Treating
// it as "no bound" would make this run endless.
TEST_F(HostRun, ZeroFramesStartsAndStops) {
  Add("engine");
  EXPECT_EQ(Run({"--frames", "0"}), kExitOk);
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"start engine", "stop engine"}));
}

TEST_F(HostRun, FailedStartStopsOnlyWhatStarted) {
  Add("engine");
  Add("lobby");
  Add("ui");
  script_.failStartOf = "lobby";
  EXPECT_EQ(Run({"--frames", "5"}), kExitFailure);
  // The stage whose start failed gets no stop call, so a start that fails has to release for
  // itself whatever it had already taken. The third stage was never reached and does not appear at
  // all.
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"start engine", "start lobby", "stop engine"}));
  EXPECT_EQ(err_.str(), "kestrel: error: failed to start lobby: no socket\n");
  EXPECT_EQ(out_.str().find("stopped cleanly"), std::string::npos);
}

// The run has no bound, so the exception is the only thing that can end it. The host catches it,
// names the stage and the frame in its message, and then goes on to stop the stages as usual.
TEST_F(HostRun, ThrowingFrameFailsTheRunAndStillStops) {
  Add("engine");
  Add("battle");
  script_.failFrameOf = "engine";
  script_.at = 2;
  EXPECT_EQ(Run({}), kExitFailure);
  // The frame that failed is included in the count.
  EXPECT_EQ(host_.FramesRun(), 2);
  EXPECT_EQ(script_.calls.back(), "stop engine");
  EXPECT_NE(err_.str().find("engine failed in frame 2: uncaught exception: bad state"), std::string::npos);
}

// A stage that asks to quit ends the run with success, unlike one that fails, and the quitting
// frame counts as run. The summary names the stage so that the reason for the end can be read from
// the output.
TEST_F(HostRun, QuitEndsAnUnboundedRunCleanly) {
  Add("app");
  script_.quitFrameOf = "app";
  script_.at = 4;
  EXPECT_EQ(Run({}), kExitOk);
  EXPECT_EQ(host_.FramesRun(), 4);
  EXPECT_NE(out_.str().find("(app asked to quit)"), std::string::npos);
}

TEST_F(HostRun, StopRequestEndsAnUnboundedRun) {
  Add("engine");
  // This replaces the fixture's clock so that the request arrives during a wait between frames. It
  // is a static call and not tied to this host, just as a signal would not be.
  host_.SetClock({[this] { return now_; }, [this](double until) {
                    now_ = until;
                    if (now_ > 101) Host::RequestStop();
                  }});
  EXPECT_EQ(Run({}), kExitOk);
  // At 30 a second the wait after frame 30 lands on 101, which is not yet past the limit. The wait
  // after frame 31 goes beyond it and asks for the stop, so no further frame runs.
  EXPECT_EQ(host_.FramesRun(), 31);
  EXPECT_NE(out_.str().find("(interrupted)"), std::string::npos);
}

TEST_F(HostRun, StopErrorsAreReportedTheRestStillStopAndTheRunFails) {
  Add("engine");
  Add("lobby");
  script_.throwStopOf = "lobby";
  // A stage that cannot stop fails the run: its state may outlive the program's own.
  EXPECT_EQ(Run({"--frames", "1"}), kExitFailure);
  // Stops run in reverse, so the lobby throws first and the engine's stop comes after the
  // exception.
  EXPECT_EQ(script_.calls.back(), "stop engine");
  EXPECT_NE(err_.str().find("stopping lobby: uncaught exception: stuck"), std::string::npos);
  EXPECT_EQ(out_.str().find("stopped cleanly"), std::string::npos) << out_.str();
}

TEST_F(HostRun, UsageAndDataErrors) {
  // Called on the host directly because the fixture's own helper would put a data folder in front
  // of the arguments.
  EXPECT_EQ(host_.Run({"--help"}), kExitOk);
  EXPECT_NE(out_.str().find("usage: kestrel"), std::string::npos);
  EXPECT_NE(out_.str().find("lobby is reached after about"), std::string::npos) << "--frames says what a small N does";
  // A command line that cannot be read has an exit code of its own, distinct from a run that
  // failed, so that a calling script can tell the two apart.
  EXPECT_EQ(host_.Run({"--frames", "x"}), kExitUsage);
  EXPECT_NE(err_.str().find("kestrel: error: --frames takes"), std::string::npos);
  EXPECT_NE(err_.str().find("see kestrel --help"), std::string::npos);
  EXPECT_EQ(err_.str().find("--bot-plan FILE"), std::string::npos) << "the error, not the options' whole text";
  // Added only now, so the empty call list at the end shows that a missing data folder is found
  // before any stage is started.
  Add("engine");
  EXPECT_EQ(host_.Run({"--data", (dir_.path() / "absent").string()}), kExitFailure);
  EXPECT_NE(err_.str().find("not found"), std::string::npos);
  EXPECT_TRUE(script_.calls.empty());
}

TEST_F(HostRun, ConsoleErrorsReachStandardErrorEvenWithTheConsoleSwitchedOff) {
  Add("engine");
  script_.onFrame = [] {
    // Switching the console off silences ordinary logging, yet the error and the exception must
    // still come through. The warning logged between them is expected to vanish, as this run is
    // not verbose.
    kestrel::engine::Debug::SetLogEnabled(false);  // as the start-up does
    kestrel::engine::Debug::LogError("config table X refused: format byte 2");
    kestrel::engine::Debug::LogWarning("a warning");
    kestrel::engine::Debug::LogException(std::runtime_error("boom\nstack traceback:\n\tBoot:3\n"));
  };
  // Logged errors do not change the outcome: the run still ends with success.
  EXPECT_EQ(Run({"--frames", "1"}), kExitOk);
  // The switch belongs to the process, so it has to be turned on again for the tests that follow.
  kestrel::engine::Debug::SetLogEnabled(true);
  // An exception with several lines is folded into one: each line break becomes " | ", the tab
  // becomes a space and the final break is dropped. That is why two spaces stand before "Boot:3",
  // one from the separator and one from the tab.
  EXPECT_EQ(err_.str(),
            "[error] config table X refused: format byte 2\n"
            "[exception] boom | stack traceback: |  Boot:3\n");
  // Errors written to the console are not counted as refusals; those have to be recorded
  // separately.
  EXPECT_NE(out_.str().find("kestrel: refused nothing"), std::string::npos) << out_.str();
}

TEST_F(HostRun, VerboseEchoesTheWholeConsoleForTheWholeRun) {
  Add("engine");
  // The hook switches the console off again in each frame. The lines of the second frame therefore
  // show that the echo does not depend on the switch, even once it has been off since the frame
  // before.
  script_.onFrame = [] {
    kestrel::engine::Debug::SetLogEnabled(false);
    kestrel::engine::Debug::Log("frame ran");
    kestrel::engine::Debug::LogWarning("late warning");
  };
  EXPECT_EQ(Run({"--frames", "2", "--verbose"}), kExitOk);
  kestrel::engine::Debug::SetLogEnabled(true);
  EXPECT_EQ(err_.str(), "[info] frame ran\n[warning] late warning\n[info] frame ran\n[warning] late warning\n");
}

// A release build starts with the game's warnings and info off; the tests
// build verbose, so each run below starts as a release build would.
TEST_F(HostRun, VerboseAlsoEchoesTheGameLogsWarningsAndInfoWhereTheBuildWritesNone) {
  // The two passes differ only in the option, so the first one shows that the lines are missing
  // without it and the second that the option brings them out.
  for (const bool verbose : {false, true}) {
    // Each pass has its own streams and host, so that neither output nor state from the first can
    // reach the second.
    std::ostringstream out, err;
    Host host{out, err};
    host.SetClock({[this] { return now_; }, [this](double until) { if (until > now_) now_ = until; }});
    host.AddStage(std::make_unique<ScriptedStage>("engine", script_));
    script_.onFrame = [] {
      kestrel::Log::Warning("game warning");
      kestrel::Log::Info("game info");
    };
    // Set again in each pass, because a verbose run may have changed this process-wide setting.
    kestrel::Log::SetVerbose(false);
    std::vector<std::string> args{"--data", dir_.path().string(), "--frames", "1"};
    if (verbose) args.push_back("--verbose");
    EXPECT_EQ(host.Run(args), kExitOk);
    // Comparing the result of the search with the flag covers both passes in one line: the text
    // must be present when verbose and absent when not.
    EXPECT_EQ(err.str().find("[warning] game warning\n") != std::string::npos, verbose) << err.str();
    EXPECT_EQ(err.str().find("[info] game info\n") != std::string::npos, verbose) << err.str();
  }
  // Puts back the value the build was made with and not simply true or false, so this also holds
  // in a release build.
  kestrel::Log::SetVerbose(kestrel::Log::kVerbose);
}

TEST_F(HostRun, TheRunEndsWithASummaryOfWhatWasRefused) {
  using kestrel::Refusals;
  Add("engine");
  // The hook runs in three frames and records the same four refusals each time, yet the summary
  // counts each name once: one table, two bundles and one script, and not three, six and three.
  script_.onFrame = [] {
    Refusals::Record(Refusals::Kind::Table, "ConstantTable", "format byte 2");
    Refusals::Record(Refusals::Kind::Bundle, "main", "cannot be read: /p/main");
    Refusals::Record(Refusals::Kind::Bundle, "ui", "cannot be read: /p/ui");
    Refusals::Record(Refusals::Kind::Script, "lua/Boot.lua", "syntax error\nnear x");
  };
  // Recorded before the run starts and missing from the expected text, which shows that the host
  // begins a run with an empty record.
  Refusals::Record(Refusals::Kind::Table, "FromAnEarlierRun", "gone");
  EXPECT_EQ(Run({"--frames", "3"}), kExitOk);
  // Refusals are grouped by kind, with the singular for one and the plural for more, the entries
  // separated by semicolons. A line break inside a reason becomes " | " so that each group stays
  // on a single line.
  EXPECT_EQ(err_.str(),
            "kestrel: refused 1 config table: ConstantTable (format byte 2)\n"
            "kestrel: refused 2 bundles: main (cannot be read: /p/main); ui (cannot be read: /p/ui)\n"
            "kestrel: refused 1 script: lua/Boot.lua (syntax error | near x)\n");
  EXPECT_NE(out_.str().find("kestrel: stopped cleanly"), std::string::npos);
  // The record is shared by the whole process, so it is emptied here for the tests that follow.
  Refusals::Clear();
}

namespace {

// A frame that runs a script which never returns, on the real script VM.
class RunawayStage : public HostStage {
 public:
  std::string Name() const override { return "scripts"; }
  bool Start(HostContext&, std::string&) override { return true; }
  // The loop never ends by itself, so this returns only when the script is stopped from outside.
  // The stop arrives as an exception out of the call, and its text is handed on as the reason for
  // the failed frame.
  FrameResult Frame(const FrameInfo&, std::string& error) override {
    try {
      // Lua treats a chunk name with a leading "@" as a file name and leaves the sign out of its
      // messages. That is where the "lua/Boot:1:" in the expected errors comes from.
      env.DoString("while true do end", "@lua/Boot");
    } catch (const std::exception& e) {
      error = e.what();
      return FrameResult::Failed;
    }
    return FrameResult::Continue;
  }
  kestrel::script::LuaEnv env;
};

// Unlike the other fixture this one keeps the host's real clock. A script that never returns would
// never let the host reach a wait, so a manual clock would stand still and no bound could pass.
class StuckRun : public ::testing::Test {
 protected:
  // Adds the stage, runs the host and reports the real time it took through `seconds`. A steady
  // clock is used so that a change of the system time cannot distort the measurement. Each call
  // adds another stage, so a test should call it once.
  int Run(std::vector<std::string> args, double& seconds) {
    host_.AddStage(std::make_unique<RunawayStage>());
    args.insert(args.begin(), {"--data", dir_.path().string()});
    auto began = std::chrono::steady_clock::now();
    int code = host_.Run(args);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return code;
  }
  kestrel::testing::TempDir dir_;
  std::ostringstream out_, err_;
  Host host_{out_, err_};
};

}  // namespace

TEST_F(StuckRun, TheSecondsBoundEndsAScriptThatNeverReturns) {
  double seconds = 0;
  // Reaching the time bound between frames is a normal end, but here a frame had to be broken off
  // in the middle, and that makes the run a failure.
  EXPECT_EQ(Run({"--seconds", "0.3"}, seconds), kExitFailure);
  EXPECT_LT(seconds, 0.3 + 3.0);  // room for a loaded machine
  EXPECT_NE(err_.str().find("lua/Boot:1: script stopped: the --seconds bound was reached"), std::string::npos)
      << err_.str();
  EXPECT_NE(out_.str().find("kestrel: stopped scripts"), std::string::npos) << "the stages still stop";
  // The request is state shared by the process. If it stayed set, scripts that run while the
  // stages are being released would be stopped as well.
  EXPECT_FALSE(kestrel::script::ScriptStop::Requested()) << "cleared for the stages' release";
}

// A stage whose script call takes a while but returns: a stop asked meanwhile lets it finish.
class BusyStage final : public HostStage {
 public:
  std::string Name() const override { return "scripts"; }
  bool Start(HostContext&, std::string&) override { return true; }
  FrameResult Frame(const FrameInfo&, std::string& error) override {
    // Asked for before the script begins, so the request is pending for the whole length of the
    // call.
    Host::RequestStop();  // as a signal would, while the call below runs
    try {
      // The script keeps itself busy for 0.1 seconds by its own clock and then returns. That is
      // long enough for a stop that struck at once to cut it off.
      env.DoString("local t = os.clock() while os.clock() - t < 0.1 do end", "@lua/Busy");
      // Reached only when the call returned normally; an interrupted script leaves through the
      // exception and the flag stays false.
      finished = true;
    } catch (const std::exception& e) {
      error = e.what();
      return FrameResult::Failed;
    }
    return FrameResult::Continue;
  }
  kestrel::script::LuaEnv env;
  bool finished = false;
};

// The counterpart to the runaway script: a pending stop gives a running call time to finish and
// then ends the run between frames. The outcome is therefore success and not a failed frame.
TEST(StopDuringACall, AScriptCallThatReturnsIsNotCutShort) {
  kestrel::testing::TempDir dir;
  std::ostringstream out, err;
  Host host{out, err};
  auto stage = std::make_unique<BusyStage>();
  // Taken before ownership moves to the host. It is read after the run, so the test depends on the
  // host still holding the stage at that point.
  BusyStage* busy = stage.get();
  host.AddStage(std::move(stage));
  EXPECT_EQ(host.Run({"--data", dir.path().string()}), kExitOk) << err.str();
  EXPECT_EQ(err.str().find("script stopped"), std::string::npos) << err.str();
  EXPECT_TRUE(busy->finished) << "the call ran to its end";
  EXPECT_NE(out.str().find("(interrupted)"), std::string::npos) << out.str();
}

TEST_F(StuckRun, AStopRequestEndsAScriptThatNeverReturns) {
  // The request has to come from a second thread, because the main one is held inside the script.
  // The delay of 300 milliseconds lets the run get into the script first.
  std::thread signaller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Host::RequestStop();  // what SIGINT and SIGTERM do
  });
  double seconds = 0;
  int code = Run({}, seconds);
  // A thread must be joined before its object is destroyed, otherwise the program is terminated.
  signaller.join();
  EXPECT_EQ(code, kExitFailure) << "the interrupted frame failed";
  // The request comes after about 0.3 seconds. The other three cover the time the host grants a
  // call to return by itself, plus delays on a busy machine.
  EXPECT_LT(seconds, 0.3 + 3.0);  // room for a loaded machine
  EXPECT_NE(err_.str().find("lua/Boot:1: script stopped: stop requested"), std::string::npos) << err_.str();
}
