// The server's downed notices to one of the client's mates: their order, the hold while down, and the act's end
// when the mate dies or the round ends first.
#include <gtest/gtest.h>

#include <vector>

#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "peers/PeerMateDowned.h"
#include "peers/PeerPlayers.h"

namespace kestrel::peers {
namespace {

/// The (seat, code) of each notice in `out`, and (seat, 100 + kind) of each relayed state report.
std::vector<std::pair<int, int>> Notices(const PeerPlayers::Messages& out) {
  std::vector<std::pair<int, int>> got;
  for (const auto& m : out) {
    if (m->Id() == net::BattleMessage4::MessageId) {
      const auto& r = static_cast<const net::BattleMessage4&>(*m).Data;
      got.emplace_back(r.PlayerId.value, 100 + static_cast<int>(r.ReportKind.value));
      continue;
    }
    if (m->Id() != net::BattleMessage113::MessageId) {
      got.emplace_back(0, 0xFF);
      continue;
    }
    const auto& d = static_cast<const net::BattleMessage113&>(*m).Data;
    EXPECT_FALSE(d.Field3.has_value()) << "no value of its own";
    got.emplace_back(d.Field1.value, static_cast<int>(d.Field2.value));
  }
  return got;
}

TEST(PeerMateDowned, AMateIsDownedHeldThroughEachFormAndUpOnceAMatch) {
  PeerPlayers players(1, 3, 1, 1001);
  PeerMateDowned act;
  act.Plan(10);
  EXPECT_TRUE(act.Step(10 + PeerMateDowned::kDownAfter / 2, players).empty());
  double now = 10 + PeerMateDowned::kDownAfter;
  std::vector<std::pair<int, int>> got = Notices(act.Step(now, players));
  ASSERT_EQ(got.size(), 1u);
  const uint8_t seat = act.Mate();
  const PeerPlayers::Player* mate = players.Find(seat);
  ASSERT_NE(mate, nullptr);
  EXPECT_TRUE(mate->simulated);
  EXPECT_EQ(mate->side, players.ClientSide()) << "a mate, whom the client does not shoot";
  EXPECT_EQ(got[0], std::make_pair(int{seat}, int{PeerMateDowned::kDowned}));
  EXPECT_TRUE(mate->held);
  EXPECT_TRUE(act.Step(now + PeerMateDowned::kGap / 2, players).empty());
  // Each step: the notices and the mate's own state reports, relayed.
  using Sent = std::vector<std::pair<int, int>>;
  const int s = seat;
  const Sent steps[] = {
      {{s, 100 + PeerMateDowned::kMainFormKind}},
      {{s, PeerMateDowned::kSecondForm}, {s, 100 + PeerMateDowned::kSecondFormKind}},
      {{s, PeerMateDowned::kMainForm}, {s, 100 + PeerMateDowned::kMainFormKind}},
      {{s, PeerMateDowned::kUp}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    now += PeerMateDowned::kGap;
    EXPECT_EQ(Notices(act.Step(now, players)), steps[i]);
    EXPECT_EQ(mate->held, i + 1 < std::size(steps)) << "held while down, walks on once up";
  }
  EXPECT_TRUE(act.Step(now + 5, players).empty()) << "once";
  const PeerMateDowned::Counts& c = act.GetCounts();
  EXPECT_EQ(c.downed, 1);
  EXPECT_EQ(c.secondForms, 1);
  EXPECT_EQ(c.mainForms, 1);
  EXPECT_EQ(c.ups, 1);
  EXPECT_EQ(c.stateReports, 3);
  EXPECT_EQ(c.givenUp, 0);
}

TEST(PeerMateDowned, AMateKilledWhileDownOrARoundEndingFirstEndsTheActAndLetsItGo) {
  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "the round ends");
    PeerPlayers players(1, 3, 1, 1001);
    PeerMateDowned act;
    act.Plan(0);
    ASSERT_EQ(act.Step(PeerMateDowned::kDownAfter, players).size(), 1u);
    ASSERT_EQ(act.Step(PeerMateDowned::kDownAfter + PeerMateDowned::kGap, players).size(), 1u);
    PeerPlayers::Player* mate = players.Find(act.Mate());
    ASSERT_NE(mate, nullptr);
    if (killed) {
      mate->alive = false;
      EXPECT_TRUE(act.Step(PeerMateDowned::kDownAfter + 2 * PeerMateDowned::kGap, players).empty());
    } else {
      act.EndNow(players);
    }
    EXPECT_FALSE(mate->held);
    EXPECT_TRUE(act.Step(PeerMateDowned::kDownAfter + 5 * PeerMateDowned::kGap, players).empty());
    EXPECT_EQ(act.GetCounts().givenUp, 1);
    EXPECT_EQ(act.GetCounts().ups, 0);
  }
}

TEST(PeerMateDowned, WithNoMateNothingIsSent) {
  PeerPlayers players(1, 0, 1, 1001);
  PeerMateDowned act;
  act.Plan(0);
  EXPECT_TRUE(act.Step(PeerMateDowned::kDownAfter, players).empty());
  EXPECT_EQ(act.GetCounts().givenUp, 1);
  EXPECT_EQ(act.GetCounts().downed, 0);
}

}  // namespace
}  // namespace kestrel::peers
