// The server's knock-down of the client's player: when it goes down, whether it is got up again, and
// when it is left alone.
#include <gtest/gtest.h>

#include "net/battle/messages/messages_world.gen.h"
#include "peers/PeerKnockDown.h"
#include "peers/PeerPlayers.h"

namespace kestrel::peers {
namespace {

uint8_t CodeOf(const PeerPlayers::Messages& out) {
  if (out.size() != 1 || out[0]->Id() != net::BattleMessage1130::MessageId) return 0xFF;
  return static_cast<const net::BattleMessage1130&>(*out[0]).Data.Field2.Field22.value;
}

TEST(PeerKnockDown, TheClientGoesDownOnceDoneAndIsGotUpOnlyWithTimeLeftAndAliveAndOnlyOnce) {
  struct Case {
    const char* name;
    double now;        ///< when the step runs, the round ending at 10
    bool alive;
    int downs, ups, leftDown, noTime;
  };
  const Case cases[] = {
      {"with time to get up", 5.0, true, 1, 1, 0, 0},
      {"too late to get up", 9.5, true, 1, 0, 1, 0},
      {"too late for either", 9.9, true, 0, 0, 0, 1},
      {"dead", 5.0, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeerPlayers players(1, 1, 1, 1001);
    players.Find(1)->alive = c.alive;
    PeerKnockDown knockDown;
    const PeerPlayers::Messages down = knockDown.Step(c.now, 10, 1.0, players);
    if (c.downs) {
      EXPECT_EQ(CodeOf(down), PeerKnockDown::kKnockedDown);
      EXPECT_EQ(static_cast<const net::BattleMessage1130&>(*down[0]).Data.Field1.value, 1) << "the client's seat";
    } else {
      EXPECT_TRUE(down.empty());
    }
    EXPECT_TRUE(knockDown.Step(c.now + PeerKnockDown::kDownSeconds / 2, 10, 1.0, players).empty());
    const PeerPlayers::Messages up = knockDown.Step(c.now + PeerKnockDown::kDownSeconds, 10, 1.0, players);
    if (c.ups) EXPECT_EQ(CodeOf(up), PeerKnockDown::kCrouching);
    else EXPECT_TRUE(up.empty());
    EXPECT_TRUE(knockDown.Step(c.now + 3, 10, 1.0, players).empty()) << "once a match";
    EXPECT_EQ(knockDown.GetCounts().downs, c.downs);
    EXPECT_EQ(knockDown.GetCounts().ups, c.ups);
    EXPECT_EQ(knockDown.GetCounts().leftDown, c.leftDown);
    EXPECT_EQ(knockDown.GetCounts().noTime, c.noTime);
  }
}

TEST(PeerKnockDown, AClientKilledWhileDownStaysDown) {
  PeerPlayers players(1, 1, 1, 1001);
  PeerKnockDown knockDown;
  ASSERT_EQ(CodeOf(knockDown.Step(2.0, 10, 1.0, players)), PeerKnockDown::kKnockedDown);
  players.Find(1)->alive = false;
  EXPECT_TRUE(knockDown.Step(2.0 + PeerKnockDown::kDownSeconds, 10, 1.0, players).empty());
  EXPECT_EQ(knockDown.GetCounts().ups, 0);
}

}  // namespace
}  // namespace kestrel::peers
