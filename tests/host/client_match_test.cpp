// The whole road in-process against the loopback peers: the sign-in, the
// lobby's match, the battle of two sides with its rounds, the result and the
// way back to the lobby, read from the run's own summary.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/session/QuickMessageRequest.h"
#include "battle/buffs/BuffCounts.h"
#include "host/Host.h"
#include "host/Stages.h"
#include "support/TempDir.h"
#include "ui/battle/SpectatePanelView.h"
#include "ui/battle/StatusEffectView.h"
#include "ui/battle/map/MapParticipants.h"
#include "ui/notice/NoticeFeed.h"

namespace kestrel::host {
namespace {

// The groups of the first line of the output that matches; empty when none does.
std::vector<std::string> Line(const std::string& out, const std::string& pattern) {
  std::istringstream lines(out);
  const std::regex re(pattern);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (!std::regex_search(line, match, re)) continue;
    std::vector<std::string> groups;
    for (const auto& group : match) groups.push_back(group.str());
    return groups;
  }
  return {};
}

int Number(const std::vector<std::string>& groups, size_t index) { return std::stoi(groups.at(index)); }

// The error lines of a run's output, joined (empty when there are none).
std::string Errors(const std::string& out) {
  std::istringstream lines(out);
  std::string errors;
  for (std::string line; std::getline(lines, line);)
    if (line.find("[error]") != std::string::npos) errors += line + "\n";
  return errors;
}

TEST(ClientMatch, TheWholeRoadAgainstThePeersEndsBackInTheLobbyWithItsSummary) {
  testing::TempDir persistent;
  std::ostringstream out, err;
  Host host(out, err);
  AddClientStages(host);
  const int code = host.Run({"--data", (testing::SourceDir() / "data").string(), "--no-update", "--seconds", "200",
                             "--rounds", "2", "--round-seconds", "4", "--persistent", persistent.path().string()});
  const std::string text = out.str() + err.str();
  ASSERT_EQ(code, kExitOk) << text;
  EXPECT_EQ(err.str().find("battle peer:"), std::string::npos) << err.str();
  // Also when it is not the first client of this process.
  EXPECT_EQ(Errors(text), "");
  std::vector<std::string> m;

  // The lobby's assignment names the battle's map and mode rows; the match start has the match's own id.
  ASSERT_FALSE((m = Line(text, "lobby: match assigned \\(map row 10, mode row 1; ")).empty()) << text;
  ASSERT_FALSE((m = Line(text, "lobby: match 501 started \\(\"sample-match\"\\)")).empty()) << text;

  // As the client saw it: every player of both sides, both rounds, the peer's players moving.
  ASSERT_FALSE((m = Line(text, "summary: battle of ([0-9]+) players, ([0-9]+) rounds .* ([0-9]+) of ([0-9]+) remote players seen moving")).empty())
      << text;
  EXPECT_EQ(Number(m, 1), 7);  // the client and three a side
  EXPECT_EQ(Number(m, 2), 2);
  EXPECT_GT(Number(m, 3), 0);
  EXPECT_EQ(Number(m, 4), 6);

  // Once a match the peer's players take the client's player down in the first round: it is hit, dies,
  // watches the others and is back up for the second round, as the server and the client both count.
  ASSERT_FALSE((m = Line(text, "summary: the client was hit ([0-9]+) times?, died ([0-9]+), spectated ([0-9.]+) s, back up ([0-9]+)"))
                   .empty())
      << text;
  EXPECT_GE(Number(m, 1), 1);
  EXPECT_EQ(Number(m, 2), 1);
  EXPECT_GT(std::stod(m.at(3)), 0.5);
  EXPECT_EQ(Number(m, 4), 1);
  // The server's health message names where a hit came from: the damage direction marks it.
  ASSERT_FALSE((m = Line(text, "back up [0-9]+, hits marked from their source ([0-9]+)")).empty()) << text;
  EXPECT_GE(Number(m, 1), 1);
  ASSERT_FALSE((m = Line(text, "its deaths ([0-9]+), hits on it ([0-9]+)\\)")).empty()) << text;
  EXPECT_EQ(Number(m, 1), 1);
  EXPECT_GE(Number(m, 2), 3);
  // Rounds of 4 s are shorter than the replay's history: the death goes straight to spectating, unless
  // on a slow machine it came so late that the next round began during its freeze frame.
  ASSERT_FALSE((m = Line(text, "summary: kill replays ([0-9]+) .*, back to live time ([0-9]+), too short for one ([0-9]+), "
                               "cut short by the next round's start [0-9]+, undecided at the next round's start ([0-9]+)"))
                   .empty())
      << text;
  EXPECT_EQ(Number(m, 1), 0);
  EXPECT_EQ(Number(m, 2), 0);
  EXPECT_EQ(Number(m, 3) + Number(m, 4), 1) << Line(text, "summary: kill replays .*").at(0);
  // The last round's end finishes the battle: its last kill is not replayed in so short a round,
  // or the round saw none.
  ASSERT_FALSE((m = Line(text, "summary: final-kill replays ([0-9]+) \\(not replayed: no final kill ([0-9]+), a mode "
                               "without replays ([0-9]+), too short for one ([0-9]+)\\)")).empty())
      << text;
  EXPECT_EQ(Number(m, 1), 0);
  EXPECT_EQ(Number(m, 3), 0);
  EXPECT_EQ(Number(m, 2) + Number(m, 4), 1);

  // As the server played it: the rounds (each won by one side at most), every client message decoded and in order.
  ASSERT_FALSE((m = Line(text, "summary: the battle server played ([0-9]+) rounds \\(side 1 won ([0-9]+), side 2 ([0-9]+)\\), "
                         "([0-9]+) kills? .* decoded ([0-9]+) client messages, ([0-9]+) undecodable, ([0-9]+) out of order")).empty())
      << text;
  EXPECT_EQ(Number(m, 1), 2);
  EXPECT_LE(Number(m, 2) + Number(m, 3), 2);
  EXPECT_GT(Number(m, 5), 0);
  EXPECT_EQ(Number(m, 6), 0);
  EXPECT_EQ(Number(m, 7), 0);
  // Every round start places the peer's six players, so the client seldom loses track of one and asks
  // for its state: a handful of times (more where a slow machine lets its frames lag the server's
  // clock), never once a pose report as when the requests flooded the peer.
  ASSERT_FALSE((m = Line(text, "players' states sent on request ([0-9]+) and at round starts ([0-9]+)")).empty()) << text;
  EXPECT_LE(Number(m, 1), 6);
  EXPECT_EQ(Number(m, 2), 12);
  // One of the client's mates places its charge in the first round and takes it back.
  // Its device reports come with it (the deploy's relay, its phase and the recalled report), and a mate boards up a
  // slot of the map that an opponent breaks: the client's level sees the board go up and come down once.
  ASSERT_FALSE((m = Line(text, "peer placed ([0-9]+), took back ([0-9]+) \\(device reports ([0-9]+)\\), boards put up "
                               "([0-9]+), broken ([0-9]+)")).empty())
      << text;
  EXPECT_EQ(Number(m, 1), 1);
  EXPECT_EQ(Number(m, 2), 1);
  EXPECT_EQ(Number(m, 3), 3);
  EXPECT_EQ(Number(m, 4), 1);
  EXPECT_EQ(Number(m, 5), 1);
  ASSERT_FALSE((m = Line(text, "summary: the level saw .* barricades placed ([0-9]+) broken ([0-9]+)")).empty()) << text;
  EXPECT_EQ(Number(m, 1), 1);
  EXPECT_EQ(Number(m, 2), 1);
  // The server gives the client's player a timed effect in the first round; this short round ends before
  // its time and takes it off (counts of the whole process: each match takes off what it gave, and renews
  // an effect it gave at most once).
  ASSERT_FALSE((m = Line(text, "summary: the heads-up showed .*; timed effects given ([0-9]+) \\(renewed ([0-9]+), "
                               "taken off ([0-9]+)\\)")).empty())
      << text;
  EXPECT_GE(Number(m, 1), 1);
  EXPECT_LE(Number(m, 2), Number(m, 1));
  EXPECT_EQ(Number(m, 3), Number(m, 1));
  // The mode tunes the rows of the timed effects it gives for the battle and gives them back at its end; the
  // client changes its loaded rows and puts them back (counts of the whole process for the client).
  ASSERT_FALSE((m = Line(text, "summary: the client's state events relayed to every player ([0-9]+) .*; the timed "
                               "effects' rows the mode tuned ([0-9]+) and gave back ([0-9]+) \\(the client changed "
                               "([0-9]+), put back ([0-9]+)\\)")).empty())
      << text;
  EXPECT_EQ(Number(m, 2), 2);
  EXPECT_EQ(Number(m, 3), 2);
  EXPECT_GE(Number(m, 4), 2);
  EXPECT_GE(Number(m, 5), 2);
  // The router's table beside what arrived: the kinds the match sends, the mode's settings among them,
  // and for each kind that never came the match's reason.
  ASSERT_FALSE((m = Line(text, "summary: the client's router handles ([0-9]+) message kinds, ([0-9]+) of them arrived in this match"
                               "(; never arrived: (.*))?$")).empty())
      << text;
  EXPECT_GT(Number(m, 1), Number(m, 2));
  EXPECT_GT(Number(m, 2), 60);
  {
    // A short match may miss a kind the match does send (a grenade, a kill); the rest have their reasons.
    std::istringstream groups(m.at(4));
    int reasons = 0;
    for (std::string group; std::getline(groups, group, ';');)
      reasons += std::regex_match(group, std::regex(" ?[0-9 ]+ \\([^()]+\\)"));
    EXPECT_GT(reasons, 10) << m.at(4);
  }
  ASSERT_FALSE((m = Line(text, "summary: the client received ([0-9]+) battle messages")).empty()) << text;
  EXPECT_GT(Number(m, 1), 100);

  // The level: the match hits one block of the breach wall each round, and both break.
  ASSERT_FALSE((m = Line(text, "summary: the level saw .* wall hits ([0-9]+) \\(blocks broken ([0-9]+)\\)")).empty())
      << text;
  EXPECT_EQ(Number(m, 1), 2);
  EXPECT_EQ(Number(m, 2), 2);
  // The lobby after the match: the flow and status back, the lobby's result, the battle and its channel gone.
  ASSERT_FALSE((m = Line(text, "summary: lobby after the match: flow Lobby, status 1, result ([0-9]+):([0-9]+) "
                         "\\((won|lost|drawn)\\), battle left, channel 2 closed")).empty())
      << text;
  // The lobby's result lists every player of the battle, and the rosters page shows each on its side's
  // rows: the client's with the deaths the server counted for it.
  ASSERT_FALSE((m = Line(text, "the lobby's result of the match lists ([0-9]+) players")).empty()) << text;
  EXPECT_EQ(Number(m, 1), 7);
  ASSERT_FALSE((m = Line(text, "the match result pages list side 1 ([0-9]+) \\((.*)\\); side 2 ([0-9]+) ")).empty()) << text;
  EXPECT_EQ(Number(m, 1), 4);
  EXPECT_EQ(Number(m, 3), 3);
  std::vector<std::string> deaths = Line(text, "its deaths ([0-9]+),");
  ASSERT_FALSE(deaths.empty());
  EXPECT_TRUE(std::regex_search(m.at(2), std::regex("player-1001 [0-9]+/[0-9]+/" + deaths.at(1) + "(,|$)"))) << m.at(2);
  // The interface's views on the way: the preparation, the battle's heads-up views, the results.
  ASSERT_FALSE((m = Line(text, "summary: the interface opened ([0-9]+) views of ([0-9]+) kinds")).empty()) << text;
  EXPECT_GT(Number(m, 2), 10);
  EXPECT_GE(Number(m, 1), Number(m, 2));
  EXPECT_NE(text.find("stopped cleanly"), std::string::npos) << text;
}

// The bot's plan aims at the nearest enemy in sight and fires: the server finds
// the shots' rays on its players and turns some of them into hits. In a round of
// the default length the client's death is replayed from its killer's side until
// the battle's end takes over.
TEST(ClientMatch, TheBotsShotsReachThePeersPlayersAsHits) {
  testing::TempDir persistent;
  std::ostringstream out, err;
  Host host(out, err);
  AddClientStages(host);
  const int code = host.Run({"--data", (testing::SourceDir() / "data").string(), "--no-update", "--seconds", "200",
                             "--battle", "--character", "1", "--bot", "--rounds", "1", "--round-seconds", "18",
                             "--strike-lead", "4", "--ui-trace", "--persistent", persistent.path().string()});
  const std::string text = out.str() + err.str();
  ASSERT_EQ(code, kExitOk) << text;
  EXPECT_EQ(err.str().find("battle peer:"), std::string::npos) << err.str();
  // Also when it is not the first client of this process.
  EXPECT_EQ(Errors(text), "");
  std::vector<std::string> m;
  ASSERT_FALSE((m = Line(text, "summary: the battle server played .* the client's shots ([0-9]+) \\(hits ([0-9]+), "
                               "rays on bodies ([0-9]+)")).empty())
      << text;
  EXPECT_GT(Number(m, 1), 10);
  EXPECT_GT(Number(m, 2), 0);
  EXPECT_GT(Number(m, 3), 0) << "the rays the client sent named the bodies they met";

  ASSERT_FALSE((m = Line(text, "summary: kill replays ([0-9]+) \\(killer camera kind ([0-9]+) [a-z ]+, ([0-9.]+) s shown, "
                               "([0-9.]+) s played\\), back to live time ([0-9]+), too short for one ([0-9]+)")).empty())
      << text;
  EXPECT_EQ(Number(m, 1), 1) << text;
  EXPECT_GT(Number(m, 2), 0);  // the killer camera was set up for the kill
  EXPECT_FLOAT_EQ(std::stof(m.at(3)), 4.0f);
  // The peer's strike comes near the round's end, so the battle's end cuts the replay short (its
  // final-kill replay takes over) before the rewound clock is back at live time. A second more than
  // the default lead keeps the replay's start before the battle's end on a loaded machine.
  EXPECT_GT(std::stod(m.at(4)), 0.5);
  EXPECT_LE(std::stod(m.at(4)), 4.0);
  EXPECT_EQ(Number(m, 5), 1);
  EXPECT_EQ(Number(m, 6), 0);

  // The round's end finishes the battle with its last kill: that kill is replayed, and the replay
  // shows the killer's countdown view.
  ASSERT_FALSE((m = Line(text, "summary: final-kill replays ([0-9]+) ")).empty()) << text;
  EXPECT_EQ(Number(m, 1), 1);
  EXPECT_FALSE(Line(text, "^ui: open 34 [a-zA-Z:]+CountdownView ").empty()) << text;

  // The bot places its charge once it is in hand and shows its place, and takes it back; the loadout
  // holds the charge also when this is not the process's first match.
  EXPECT_FALSE(Line(text, "battle:   item 1007 Explosive \\(slot 8\\): ExplosiveController").empty()) << text;
  ASSERT_FALSE((m = Line(text, "summary: the client's placed objects ([0-9]+), taken back ([0-9]+)")).empty()) << text;
  // Once placed, once taken back: the count is the client's own, not the peer's mates' charges beside it.
  EXPECT_EQ(Number(m, 1), 1) << text;
  EXPECT_EQ(Number(m, 2), 1);
  ASSERT_FALSE((m = Line(text, "bot: (finished|stopped in) its plan .* took back ([0-9]+);")).empty()) << text;
  EXPECT_EQ(Number(m, 2), 1);

  // Walking off onto the yard's ground, whose surface names no kind, the client reports the default
  // kind once, and again only on a change: the server keeps the last one.
  ASSERT_FALSE((m = Line(text, "summary: the client's ground kind reported ([0-9]+) \\(changes ([0-9]+), last kind (-?[0-9]+)\\)"))
                   .empty())
      << text;
  EXPECT_GE(Number(m, 1), 1);
  EXPECT_EQ(Number(m, 2), Number(m, 1));
  const int lastKind = Number(m, 3);
  EXPECT_TRUE(lastKind == 33 || lastKind == 2) << lastKind;
}

// The peer takes the client's player down a few seconds before the first round's end: its kill replay
// starts, plays on through the round's end, and the next round's start cuts it short; the player is back
// for that round, which runs live.
TEST(ClientMatch, AKillReplayStillPlayingWhenTheNextRoundStartsIsCutShortAndThePlayerIsBack) {
  testing::TempDir persistent;
  std::ostringstream out, err;
  Host host(out, err);
  AddClientStages(host);
  const int code = host.Run({"--data", (testing::SourceDir() / "data").string(), "--no-update", "--seconds", "200",
                             "--battle", "--character", "1", "--bot", "--rounds", "2", "--round-seconds", "18",
                             "--verbose", "--persistent", persistent.path().string()});
  const std::string text = out.str() + err.str();
  ASSERT_EQ(code, kExitOk) << text;
  EXPECT_EQ(Errors(text), "");
  // In this order (the log's own lines): the replay begins, the round's end (its result) comes during
  // it, the next round's start cuts it short and brings the player back.
  const std::string log = err.str();
  size_t at = 0;
  for (const char* line : {"battle: kill replay 1 of player 1's death", "battle notice: the round's result",
                           "battle: kill replay 1 cut short by the round's start", "battle: kill replay 1 back to live time",
                           "battle: player 1 is back for the round"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "'" << line << "' after the lines before it:\n" << log;
    at = found;
  }
  EXPECT_FALSE(Line(out.str(), "battle: round 2 started").empty()) << out.str();
  std::vector<std::string> m;
  ASSERT_FALSE((m = Line(text, "summary: kill replays ([0-9]+) \\(.*, ([0-9.]+) s played\\), back to live time ([0-9]+), "
                               "too short for one ([0-9]+), cut short by the next round's start ([0-9]+)")).empty())
      << text;
  EXPECT_EQ(Number(m, 1), 1);
  EXPECT_LT(std::stod(m.at(2)), 2.5) << "cut short, not played to live time";
  EXPECT_EQ(Number(m, 3), 1);
  EXPECT_EQ(Number(m, 5), 1);
  ASSERT_FALSE((m = Line(text, "summary: the client was hit [0-9]+ times, died ([0-9]+), spectated ([0-9.]+) s, back up ([0-9]+)")).empty())
      << text;
  EXPECT_EQ(Number(m, 1), 1);
  EXPECT_EQ(Number(m, 3), 1);
  EXPECT_LT(std::stod(m.at(2)), 5.0) << "down from the strike to the next round's start";
}

// The bot puts its scout drone down, the server gives it the view through the car, the control view
// opens, the car is driven and reports its poses, and the leave key takes the view back.
TEST(ClientMatch, TheBotDrivesItsDroneThroughTheControlViewAndLeavesIt) {
  testing::TempDir persistent;
  testing::TempDir plans;
  const std::string plan = (plans.path() / "drone.json").string();
  {
    std::ofstream file(plan);
    file << R"({"name": "drone", "jitter": 0, "steps": [{"do": "wait", "seconds": 0.5},
        {"do": "drone", "hold": 0.3, "move": [0, 1], "drive": 1, "seconds": 5}]})";
  }
  std::ostringstream out, err;
  Host host(out, err);
  AddClientStages(host);
  const int code = host.Run({"--data", (testing::SourceDir() / "data").string(), "--no-update", "--seconds", "200",
                             "--battle", "--character", "1", "--bot", "--bot-plan", plan, "--rounds", "1",
                             "--round-seconds", "9", "--ui-trace", "--persistent", persistent.path().string()});
  const std::string text = out.str() + err.str();
  ASSERT_EQ(code, kExitOk) << text;
  EXPECT_EQ(Errors(text), "");
  std::vector<std::string> m;
  ASSERT_FALSE((m = Line(text, "bot: drove the drone ([0-9]+) frames? \\(put down ([0-9]+), views ([0-9]+), left ([0-9]+)\\)"))
                   .empty())
      << text;
  EXPECT_GT(Number(m, 1), 10);
  EXPECT_EQ(Number(m, 2), 1);
  EXPECT_EQ(Number(m, 3), 1);
  EXPECT_EQ(Number(m, 4), 1);
  EXPECT_FALSE(Line(text, "^ui: open 16 ").empty()) << text;
  ASSERT_FALSE((m = Line(text, "summary: the client's scout drone: cars put down ([0-9]+), views given ([0-9]+), "
                               "poses ([0-9]+), scans ([0-9]+), leaves ([0-9]+)")).empty())
      << text;
  EXPECT_EQ(Number(m, 1), 1);
  EXPECT_EQ(Number(m, 2), 1);
  EXPECT_GT(Number(m, 3), 0) << "the driven car reports where it goes";
  EXPECT_EQ(Number(m, 5), 1);
  // Leaving the car for the own character gives the battle controls back.
  const size_t left = text.rfind("\nui: hide 16 ");
  ASSERT_NE(left, std::string::npos) << text;
  EXPECT_NE(text.find("\nui: open 12 ", left), std::string::npos) << text.substr(left);
}

// What the heads-up follows on the real road: the camera follows the bot's own character, so the
// status panel shows the timed effect the server gives it; after its death the spectate panel shows
// the watched mate's loadout; the bot's quick message goes to the server, whose mate answers with a
// team line; and the player who joins the running battle is in the team index beside the six others.
TEST(ClientMatch, TheHeadsUpFollowsTheWatchedCharacterAndTheBotsQuickMessageReachesTheServer) {
  // The client's counts run for the whole process: this match's are what they grew by.
  const int given = battle::GetBuffCounts().added, shown = ui::StatusEffectView::EffectsShown();
  const int loadouts = ui::SpectatePanelView::LoadoutsShown();
  const int sent = app::QuickMessagesSent(), lines = app::TeamLinesShown();
  const int taken = ui::NoticeFeed::NoticesTaken(), expired = ui::NoticeFeed::NoticesExpired();
  const int marked = ui::MapParticipants::MarkersMade();
  testing::TempDir persistent;
  std::ostringstream out, err;
  Host host(out, err);
  AddClientStages(host);
  const int code = host.Run({"--data", (testing::SourceDir() / "data").string(), "--no-update", "--seconds", "200",
                             "--battle", "--bot", "--rounds", "1", "--round-seconds", "18", "--verbose",
                             "--persistent", persistent.path().string()});
  const std::string text = out.str() + err.str();
  ASSERT_EQ(code, kExitOk) << text;
  EXPECT_EQ(Errors(text), "");
  std::vector<std::string> m;
  ASSERT_FALSE((m = Line(text, "timed effects given ([0-9]+) .*, on the status panel ([0-9]+)")).empty()) << text;
  EXPECT_EQ(Number(m, 1) - given, 2) << "the effect and the one it is swapped for";
  EXPECT_EQ(Number(m, 2) - shown, 2) << "the panel follows the character the camera follows";
  ASSERT_FALSE((m = Line(text, "summary: the spectate panel showed the loadout of ([0-9]+) watched mate")).empty()) << text;
  EXPECT_GE(Number(m, 1) - loadouts, 1);
  // The haste effect's display row is a screen tint; the mini map marks the client's team of four; the bot's
  // death leaves a death marker on its side.
  EXPECT_NE(text.find("status effects: effect 1 shows as 'BuffOverlay'"), std::string::npos) << text;
  // The swap's shield fades in over its row's five seconds and is taken off within its three; the haste's value
  // is held by its row's cap, and its fade-in is over long before its end: full, never more.
  EXPECT_FALSE(Line(text, "their overlays last showed: row 1 at value 1\\.00, progress (0\\.[0-9]*[1-9][0-9]*|1\\.00); "
                          "row 2300 at value 0\\.35, progress 1\\.00").empty())
      << text;
  ASSERT_FALSE((m = Line(text, "summary: the battle map marked ([0-9]+) participant\\(s\\) of the local team")).empty())
      << text;
  EXPECT_EQ(Number(m, 1) - marked, 4);
  EXPECT_NE(text.find("battle markers: a death marker for player "), std::string::npos) << text;
  // The controls' crosshair follows the local agent's aim: the hip crosshair while the bot holds its gun.
  EXPECT_NE(text.find("panel switcher: kind 1 shows the panel CrosshairDot"), std::string::npos) << text;
  // The start's player list: the six players there at the start (the late joiner comes after it), read by the
  // character markers, the scoreboard split by team, and the death marker that follows the body.
  EXPECT_NE(text.find("battle players: 6 in the battle's player list"), std::string::npos) << text;
  EXPECT_NE(text.find("character markers: 6 marker(s) from the battle's player list"), std::string::npos) << text;
  EXPECT_NE(text.find("scoreboard: 4 own and 2 other player(s) from the battle's player list"), std::string::npos) << text;
  EXPECT_NE(text.find("battle markers: the death marker of player "), std::string::npos) << text;
  // The players' names are the ones the server's start gave them.
  EXPECT_FALSE(Line(text, "battle markers: the death marker of player [0-9]+ follows player-[0-9]+").empty()) << text;
  EXPECT_EQ(text.find("#10000"), std::string::npos) << text;
  ASSERT_FALSE((m = Line(text, "summary: quick messages: the client sent ([0-9]+) \\(the bot's ([0-9]+)\\); the battle "
                               "server took ([0-9]+) \\(refused ([0-9]+)\\), its team line for ([0-9]+) mate\\(s\\), a "
                               "mate's answer ([0-9]+); team lines shown ([0-9]+) \\(the notice feed's lines took ([0-9]+), gone by "
                               "time ([0-9]+)\\)")).empty())
      << text;
  EXPECT_EQ(Number(m, 1) - sent, 1);
  EXPECT_EQ(Number(m, 2), 1);
  EXPECT_EQ(Number(m, 3), 1);
  EXPECT_EQ(Number(m, 4), 0);
  EXPECT_EQ(Number(m, 5), 3) << "the client's three mates";
  EXPECT_EQ(Number(m, 6), 1);
  EXPECT_EQ(Number(m, 7) - lines, 1);
  // The battle scene's feed puts the team line on one of its lines, and takes it off after its lifetime.
  EXPECT_EQ(Number(m, 8) - taken, 1);
  EXPECT_EQ(Number(m, 9) - expired, 1);
  ASSERT_FALSE((m = Line(text, "match teams: player ([0-9]+) joined team ([12]); the team index knows ([0-9]+) players, "
                               "the match's teams ([0-9]+) and ([0-9]+)"))
                   .empty())
      << text;
  EXPECT_EQ(Number(m, 3), 7);
  EXPECT_EQ(Number(m, 4) + Number(m, 5), 7) << "the joiner is in the match's teams too";
}

}  // namespace
}  // namespace kestrel::host
