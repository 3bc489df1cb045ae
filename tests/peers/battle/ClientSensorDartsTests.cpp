#include <gtest/gtest.h>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/ClientSensorDarts.h"

namespace kestrel::peers {
namespace {

TEST(ClientSensorDarts, ADartsThrowIsTakenAndTheRoundsEndTakesItOut) {
  ClientSensorDarts darts;
  const uint64_t id = PackedIdUtil::Compose(ClientSensorDarts::kObjectKind, 1, 0, 9101);
  net::BattleMessage200 launch;
  launch.Data.ObjectId = id;
  const PeerPlayers::Messages taken = darts.Launched(launch);
  ASSERT_EQ(taken.size(), 1u);
  ASSERT_EQ(taken[0]->Id(), net::BattleMessage201::MessageId);
  EXPECT_EQ(static_cast<const net::BattleMessage201&>(*taken[0]).Data.Field2.value, id);
  EXPECT_EQ(darts.Launched(launch).size(), 1u) << "a repeated launch is answered, the dart kept once";
  net::BattleMessage200 other = launch;
  other.Data.ObjectId = PackedIdUtil::Compose(20, 1, 0, 9101);
  EXPECT_TRUE(darts.Launched(other).empty()) << "another kind is no dart";

  net::BattleMessage179 flight;
  flight.Data.ObjectId = id;
  darts.Moved(flight);
  flight.Data.ObjectId = other.Data.ObjectId.value;
  darts.Moved(flight);
  EXPECT_EQ(darts.GetCounts().reports, 1);

  const PeerPlayers::Messages gone = darts.RemoveAll();
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0]->Id(), net::BattleMessage186::MessageId);
  EXPECT_EQ(static_cast<const net::BattleMessage186&>(*gone[0]).Data.Field2.value, id);
  EXPECT_TRUE(darts.RemoveAll().empty());
  EXPECT_EQ(darts.GetCounts().thrown, 2);
  EXPECT_EQ(darts.GetCounts().removed, 1);
}

}  // namespace
}  // namespace kestrel::peers
