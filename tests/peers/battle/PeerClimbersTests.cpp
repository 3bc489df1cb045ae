// The peer's wall and window climbers before their climbs: who they pick, a climber lost on its way
// replaced while the round leaves time, and the act given up once it is out, with no other act's hold
// let go.
#include <gtest/gtest.h>

#include "peers/PeerPlayers.h"
#include "peers/PeerRopeWindow.h"
#include "peers/PeerVault.h"

namespace kestrel::peers {
namespace {

template <class Act>
void LoseClimbersUntilNoneIsLeft(bool mates) {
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
  ASSERT_NE(other, nullptr);
  other->held = true;

  double now = start;
  std::vector<uint8_t> picked;
  for (int i = 0; i < 8 && now < start + 5; ++i, now += 0.1) {
    act.Step(now, players);
    const uint8_t seat = act.Climber();
    if (seat && (picked.empty() || picked.back() != seat)) {
      EXPECT_NE(seat, other->seat);
      EXPECT_EQ(players.Find(seat)->side == clientSide, mates) << int{seat};
      picked.push_back(seat);
      players.Find(seat)->alive = false;  // it falls on its way
    }
  }
  EXPECT_EQ(picked.size(), 2u) << "each of the two free players in turn";
  for (; now < start + 12; now += 0.1) EXPECT_TRUE(act.Step(now, players).empty());
  EXPECT_EQ(act.GetCounts().givenUp, 1) << "once the look-for time is out";
  EXPECT_TRUE(other->held);
}

TEST(PeerClimbers, AWallClimberLostOnItsWayIsReplacedAndWithNoOpponentLeftTheActEnds) {
  LoseClimbersUntilNoneIsLeft<PeerVault>(false);
}

TEST(PeerClimbers, AWindowClimberLostOnItsWayIsReplacedAndWithNoMateLeftTheActEnds) {
  LoseClimbersUntilNoneIsLeft<PeerRopeWindow>(true);
}

}  // namespace
}  // namespace kestrel::peers
