// The peer's wall and window climbers before their climbs: who they pick, a climber lost on its way
// replaced while the round leaves time (the wall's by a mate of the client's once no opponent is left),
// and the act given up once it is out, with no other act's hold let go.
#include <gtest/gtest.h>

#include <vector>

#include "peers/PeerPlayers.h"
#include "peers/PeerRopeWindow.h"
#include "peers/PeerVault.h"

namespace kestrel::peers {
namespace {

struct Pick {
  uint8_t seat;
  bool mate;
  double at;
};

// Kills each climber the act picks as soon as it is picked, until the act gives up; returns the picks.
template <class Act>
std::vector<Pick> LoseClimbersUntilNoneIsLeft(bool mates) {
  PeerPlayers players(1, 3, 1, 1001);
  players.Respawn(0);
  Act act;
  act.Plan(0);
  const double start = Act::kSetOutAfter;
  EXPECT_TRUE(act.Step(start / 2, players).empty());
  const int clientSide = players.ClientSide();
  // A player another act holds is never picked, and its hold outlives this act.
  PeerPlayers::Player* other = nullptr;
  for (const PeerPlayers::Player& p : players.All())
    if (p.simulated && (p.side == clientSide) == mates) other = players.Find(p.seat);
  EXPECT_NE(other, nullptr);
  if (!other) return {};
  other->held = true;

  std::vector<Pick> picked;
  for (double now = start; now < start + 16; now += 0.1) {
    EXPECT_TRUE(act.Step(now, players).empty());
    const uint8_t seat = act.Climber();
    if (seat && (picked.empty() || picked.back().seat != seat)) {
      EXPECT_NE(seat, other->seat);
      picked.push_back({seat, players.Find(seat)->side == clientSide, now - start});
      players.Find(seat)->alive = false;  // it falls on its way
    }
  }
  EXPECT_EQ(act.GetCounts().givenUp, 1) << "once the look-for time is out";
  EXPECT_TRUE(other->held);
  return picked;
}

TEST(PeerClimbers, AWallClimberLostOnItsWayIsReplacedByAnOpponentThenAMateAndWithNobodyLeftTheActEnds) {
  const std::vector<Pick> picked = LoseClimbersUntilNoneIsLeft<PeerVault>(false);
  ASSERT_GE(picked.size(), 3u);
  EXPECT_FALSE(picked[0].mate);
  EXPECT_FALSE(picked[1].mate) << "each of the two free opponents in turn";
  for (size_t i = 2; i < picked.size(); ++i) {
    EXPECT_TRUE(picked[i].mate) << "then the client's mates";
    EXPECT_GE(picked[i].at, PeerVault::kOpponentsOnlySeconds) << "only once no opponent was found for a while";
  }
}

TEST(PeerClimbers, AWindowClimberLostOnItsWayIsReplacedAndWithNoMateLeftTheActEnds) {
  const std::vector<Pick> picked = LoseClimbersUntilNoneIsLeft<PeerRopeWindow>(true);
  ASSERT_EQ(picked.size(), 2u) << "each of the two free mates in turn";
  for (const Pick& p : picked) EXPECT_TRUE(p.mate);
}

}  // namespace
}  // namespace kestrel::peers
