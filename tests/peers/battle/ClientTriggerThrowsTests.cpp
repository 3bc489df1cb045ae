#include <gtest/gtest.h>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/ClientTriggerThrows.h"
#include "support/LogCapture.h"

namespace kestrel::peers {
namespace {

// The client's marker grenade: its launch is taken, its flight poses and its rest are counted while it is
// out, the round's end removes it; reports of one never thrown are refused, other kinds are not its business.
TEST(ClientTriggerThrows, TakesTheThrowItsFlightAndItsRestAndRemovesItWithTheRound) {
  const uint64_t id = PackedIdUtil::Compose(ClientTriggerThrows::kObjectKind, 1, 0, 7720);
  const uint64_t stranger = PackedIdUtil::Compose(ClientTriggerThrows::kObjectKind, 1, 1, 7720);
  const uint64_t grenade = PackedIdUtil::Compose(26, 1, 0, 2);
  ClientTriggerThrows throws;
  kestrel::testing::LogCapture log;
  net::BattleMessage200 launch;
  launch.Data.ObjectId = grenade;
  EXPECT_TRUE(throws.Launched(launch).empty()) << "another kind's launch";
  launch.Data.ObjectId = id;
  const ClientTriggerThrows::Messages taken = throws.Launched(launch);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0]->Id(), net::BattleMessage201::MessageId);
  const auto pose = [&](uint64_t of) {
    net::BattleMessage433 m;
    m.Data.Field1.ObjectId = of;
    throws.Moved(m);
  };
  const auto rest = [&](uint64_t of) {
    net::BattleMessage183 m;
    m.Data.ObjectId = of;
    throws.Rested(m);
  };
  pose(id);
  pose(id);
  pose(grenade);
  pose(stranger);
  rest(id);
  rest(id);
  pose(id);  // settled: no flight pose any more
  rest(stranger);
  const ClientTriggerThrows::Messages removed = throws.RemoveAll();
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0]->Id(), net::BattleMessage186::MessageId);
  EXPECT_TRUE(throws.RemoveAll().empty());
  const ClientTriggerThrows::Counts& c = throws.GetCounts();
  EXPECT_EQ(c.thrown, 1);
  EXPECT_EQ(c.poses, 2);
  EXPECT_EQ(c.rested, 1);
  EXPECT_EQ(c.refused, 2);
  EXPECT_EQ(c.removed, 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "never threw"), 2u) << log.Dump();
  EXPECT_EQ(log.Errors(), 0u);
}

}  // namespace
}  // namespace kestrel::peers
