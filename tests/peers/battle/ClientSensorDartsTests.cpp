/*
 * Covers two kinds of object that one ClientSensorDarts keeps: darts the client launches and
 * devices laid through Lay. A launch is answered with a message naming the dart, and a take-back
 * with a relay and a removal. RemoveAll takes out what is left of both, while the tally of
 * removals covers the darts alone.
 */
#include <gtest/gtest.h>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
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
  // Copied from the good launch so that the object kind is the only reason left for the empty
  // answer.
  net::BattleMessage200 other = launch;
  other.Data.ObjectId = PackedIdUtil::Compose(20, 1, 0, 9101);
  EXPECT_TRUE(darts.Launched(other).empty()) << "another kind is no dart";

  net::BattleMessage179 flight;
  flight.Data.ObjectId = id;
  darts.Moved(flight);
  flight.Data.ObjectId = other.Data.ObjectId.value;
  darts.Moved(flight);
  // Two flight reports were sent, but the second names the object of another kind and is not
  // counted.
  EXPECT_EQ(darts.GetCounts().reports, 1);

  // One removal for two launches of the same id: the repeat did not add a second entry.
  const PeerPlayers::Messages gone = darts.RemoveAll();
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0]->Id(), net::BattleMessage186::MessageId);
  EXPECT_EQ(static_cast<const net::BattleMessage186&>(*gone[0]).Data.Field2.value, id);
  EXPECT_TRUE(darts.RemoveAll().empty());
  // This counts the launches answered, not the darts kept, so the repeated launch is in it.
  EXPECT_EQ(darts.GetCounts().thrown, 2);
  EXPECT_EQ(darts.GetCounts().removed, 1);
}

// The laid device: the client's own item's, of the device kind; its take-back is relayed and it is taken out
// once; another id, a second take-back and the round's end after it answer nothing.
TEST(ClientSensorDarts, ALaidDeviceIsTakenBackOnceAndOnlyByItsId) {
  ClientSensorDarts darts;
  const auto laid = darts.Lay(1);
  ASSERT_TRUE(laid);
  const uint64_t id = laid->Data.ObjectId.value;
  EXPECT_EQ(PackedIdUtil::GetKind(id), ClientSensorDarts::kDeviceKind);
  EXPECT_EQ(PackedIdUtil::GetOwner(id), 1u);
  EXPECT_EQ(PackedIdUtil::GetSlot(id), ClientSensorDarts::kDeviceSlot);
  EXPECT_TRUE(laid->Data.Field5.value);
  // This call also lays a second device, which stays out and is the one that RemoveAll finds at
  // the end.
  EXPECT_NE(darts.Lay(1)->Data.ObjectId.value, id) << "each device laid has its own id";

  net::BattleMessage366 recall;
  recall.Data.Field1 = id + 1;
  EXPECT_FALSE(darts.Holds(id + 1));
  // Two devices are out here, and a neighbouring id must match neither of them. The refused
  // take-back also has to leave the first one in place for the next call.
  EXPECT_TRUE(darts.TakenBack(recall, 1).empty());
  recall.Data.Field1 = id;
  // The order is part of the answer: the relayed take-back comes first and the removal of the
  // object after it.
  const PeerPlayers::Messages back = darts.TakenBack(recall, 1);
  ASSERT_EQ(back.size(), 2u);
  ASSERT_EQ(back[0]->Id(), net::BattleMessage367::MessageId);
  EXPECT_EQ(static_cast<const net::BattleMessage367&>(*back[0]).Data.Field2.value, id);
  ASSERT_EQ(back[1]->Id(), net::BattleMessage186::MessageId);
  EXPECT_EQ(static_cast<const net::BattleMessage186&>(*back[1]).Data.Field2.value, id);
  EXPECT_TRUE(darts.TakenBack(recall, 1).empty()) << "a device taken back is gone";
  EXPECT_EQ(darts.GetCounts().takenBack, 1);
  // The first device was already removed by its take-back, so it must not be taken out again here.
  EXPECT_EQ(darts.RemoveAll().size(), 1u) << "only the second device is still out";
  EXPECT_EQ(darts.GetCounts().removed, 0) << "the darts' count holds darts only";
}

}  // namespace
}  // namespace kestrel::peers
