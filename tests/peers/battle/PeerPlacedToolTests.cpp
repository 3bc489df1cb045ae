// The battle server's side of a peer player setting a placed tool down and taking it back.

#include <gtest/gtest.h>

#include <vector>

#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "peers/ObjectPlacements.h"
#include "peers/PeerPlacedTool.h"
#include "peers/PeerPlayers.h"

namespace kestrel::peers {
namespace {

std::vector<uint32_t> Ids(const ObjectPlacements::Answer& a) {
  std::vector<uint32_t> ids;
  for (const auto& m : a.messages) ids.push_back(m->Id());
  return ids;
}

// The deploy pose flag a relayed state event (464) of the placer carries; -1 for another message.
int PoseFlag(const std::shared_ptr<net::IBattleMessage>& m, uint8_t seat) {
  const auto* relay = dynamic_cast<const net::BattleMessage464*>(m.get());
  if (!relay || relay->Data.Field1.value != seat || relay->Data.Field2.value != 2 || !relay->Data.Field3.IntArgs) return -1;
  const auto& items = relay->Data.Field3.IntArgs->Items();
  return items.size() == 1 ? static_cast<int>(items[0].value) : -1;
}

uint8_t FirstOpponent(const PeerPlayers& players) {
  for (const auto& p : players.All())
    if (p.simulated && p.side != players.ClientSide()) return p.seat;
  return 0;
}

// Steps the play at `t` and returns what it sent.
struct Play {
  PeerPlayers players{3, 3, 1, 1001};
  ObjectPlacements placements;
  PeerPlacedTool tool{PeerPlacedTool::Wire()};
  uint8_t seat = FirstOpponent(players);
  ObjectPlacements::Answer At(double t) { return tool.Step(t, players, placements); }
};

TEST(PeerPlacedTool, PlacesThenTakesBackWithTheToolInHandForEachAction) {
  Play play;
  play.tool.Plan(0, play.seat);
  const PeerPlacedTool::Tool w = PeerPlacedTool::Wire();
  double t = w.placeAfter;
  EXPECT_TRUE(play.At(t - 0.01).messages.empty());
  auto begin = play.At(t);
  ASSERT_EQ(Ids(begin), (std::vector<uint32_t>{net::BattleMessage509::MessageId, net::BattleMessage194::MessageId,
                                                net::BattleMessage464::MessageId, net::BattleMessage365::MessageId}));
  EXPECT_EQ(PoseFlag(begin.messages[2], play.seat), 1);
  // The placer's operate of its anchored object (kind 8), relayed to the others.
  const auto* operate = static_cast<const net::BattleMessage365*>(begin.messages[3].get());
  EXPECT_EQ(operate->Data.Field1.value, play.seat);
  EXPECT_EQ(operate->Data.Field2.value, play.tool.AnchoredId(play.seat));
  EXPECT_EQ(operate->Data.Field2.value >> 54, 8u);
  const auto* inHand = static_cast<const net::BattleMessage509*>(begin.messages[0].get());
  EXPECT_EQ(inHand->Data.Field2.value, w.slot);
  const auto* action = static_cast<const net::BattleMessage194*>(begin.messages[1].get());
  EXPECT_EQ(action->Data.Field2, PeerPlacedTool::kPlaceAction);
  EXPECT_TRUE(play.players.Find(play.seat)->held);

  t += w.placeSeconds * w.objectShare;
  auto placed = play.At(t);
  EXPECT_TRUE(placed.error.empty()) << placed.error;
  EXPECT_TRUE(play.placements.Has(play.tool.ObjectId(play.seat)));
  // The placer's deploy request goes ahead of the placed object, naming the anchored object (kind 8).
  ASSERT_FALSE(placed.messages.empty());
  const auto* deploy = dynamic_cast<const net::BattleMessage361*>(placed.messages[0].get());
  ASSERT_NE(deploy, nullptr);
  EXPECT_EQ(deploy->Data.Field1.value, play.seat);
  EXPECT_EQ(deploy->Data.Field2.value, w.slot);
  ASSERT_TRUE(deploy->Data.Field4.has_value());
  EXPECT_EQ(deploy->Data.Field4->value, play.tool.AnchoredId(play.seat));
  EXPECT_EQ(deploy->Data.Field4->value >> 54, 8u);
  t = w.placeAfter + w.placeSeconds + 0.2;
  auto gunBack = play.At(t);
  ASSERT_EQ(Ids(gunBack), (std::vector<uint32_t>{net::BattleMessage464::MessageId, net::BattleMessage509::MessageId}));
  EXPECT_EQ(PoseFlag(gunBack.messages[0], play.seat), 0);
  EXPECT_FALSE(play.players.Find(play.seat)->held);

  t += w.recallAfter;
  auto recall = play.At(t);
  ASSERT_EQ(recall.messages.size(), 2u);
  EXPECT_EQ(static_cast<const net::BattleMessage194*>(recall.messages[1].get())->Data.Field2, PeerPlacedTool::kRecallAction);
  auto taken = play.At(t + w.recallSeconds * w.objectShare);
  EXPECT_EQ(Ids(taken), (std::vector<uint32_t>{net::BattleMessage367::MessageId, net::BattleMessage368::MessageId}));
  EXPECT_FALSE(play.placements.Has(play.tool.ObjectId(play.seat)));
  EXPECT_EQ(Ids(play.At(t + w.recallSeconds + 0.2)), (std::vector<uint32_t>{net::BattleMessage509::MessageId}));
  EXPECT_TRUE(play.At(t + 30).messages.empty());

  const auto& c = play.tool.GetCounts();
  EXPECT_EQ((std::vector<int>{c.begun, c.placed, c.recalls, c.taken, c.skipped, c.poseFlags, c.deployRelays,
                              c.anchorOperates}),
            (std::vector<int>{1, 1, 1, 1, 0, 2, 1, 1}));
}

TEST(PeerPlacedTool, LetsGoWithoutLeavingItsPlayerHeld) {
  const PeerPlacedTool::Tool w = PeerPlacedTool::Wire();
  // A player busy in another act is waited for, and not freed by the tool.
  {
    Play play;
    play.tool.Plan(0, play.seat);
    PeerPlayers::Player& p = *play.players.Find(play.seat);
    PeerPlayers::HoldAt(p, p.position, p.yaw);
    EXPECT_TRUE(play.At(w.placeAfter).messages.empty());
    play.tool.EndNow(play.players);
    EXPECT_TRUE(p.held);
    EXPECT_EQ(play.tool.GetCounts().begun, 0);
  }
  // The round ends mid-place: the player walks again with the gun in hand.
  {
    Play play;
    play.tool.Plan(0, play.seat);
    play.At(w.placeAfter);
    // Its deploy pose flag goes down too, so that the client lets the body follow its reports again.
    const auto out = play.tool.EndNow(play.players);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(PoseFlag(out[0], play.seat), 0);
    EXPECT_EQ(static_cast<const net::BattleMessage509*>(out[1].get())->Data.Field2.value, PeerPlacedTool::kGunSlot);
    EXPECT_FALSE(play.players.Find(play.seat)->held);
    EXPECT_EQ(play.tool.GetCounts().skipped, 1);
  }
  // The object gone before the recall (removed by someone else): no take-back of a missing object.
  {
    Play play;
    play.tool.Plan(0, play.seat);
    double t = w.placeAfter;
    play.At(t);
    play.At(t += w.placeSeconds * w.objectShare);
    play.At(t += 1.0);
    net::BattleMessage366 recall;
    recall.Data.Field1 = play.tool.ObjectId(play.seat);
    ASSERT_TRUE(play.placements.Recall(recall, play.seat).error.empty());
    EXPECT_TRUE(play.At(t + w.recallAfter).error.empty());
    EXPECT_EQ(play.tool.GetCounts().recalls, 0);
    EXPECT_EQ(play.tool.GetCounts().skipped, 1);
  }
}

TEST(PeerPlacedTool, WireLayerNeedsThreeOpponents) {
  EXPECT_NE(PeerPlacedTool::WireLayer(PeerPlayers{3, 3, 1, 1001}), 0);
  EXPECT_EQ(PeerPlacedTool::WireLayer(PeerPlayers{3, 2, 1, 1001}), 0);
}

}  // namespace
}  // namespace kestrel::peers
