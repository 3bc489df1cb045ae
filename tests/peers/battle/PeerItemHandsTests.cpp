// The peer's players' item hands: the round's grenade throw of the first
// living carrier, the striker's relayed object, and the second slot's own
// action while it is in hand.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "peers/CarriedItems.h"
#include "peers/PeerPlayers.h"
#include "peers/StrikeRelays.h"

namespace kestrel::peers {
namespace {

// Three simulated players are set up so that the first is dead, the second is refused by the
// predicate and the third must throw. The thrown object's id, its starting point and its flag are
// then checked against that third player.
TEST(CarriedItems, TheRoundsThrowIsTheFirstLivingCarriersAheadOfItsChestWithTheSpawnFlag) {
  PeerPlayers players(5, 3, 1, 1001);
  std::vector<uint8_t> simulated;
  for (const PeerPlayers::Player& p : players.All())
    if (p.simulated) simulated.push_back(p.seat);
  // Three are needed, one for each reason to be passed over and one to throw. The assert stops the
  // test before the indexes below could run past the list.
  ASSERT_GE(simulated.size(), 3u);
  players.Find(simulated[0])->alive = false;
  const uint8_t noGrenade = simulated[1];
  const auto carries = [&](const PeerPlayers::Player& p) { return p.seat != noGrenade; };

  const PeerPlayers::Messages out = CarriedItems::RoundThrow(players, 2, carries);
  ASSERT_EQ(out.size(), 1u) << "one throw a round";
  ASSERT_EQ(out[0]->Id(), net::BattleMessage129::MessageId);
  const auto& d = static_cast<const net::BattleMessage129&>(*out[0]).Data;
  const PeerPlayers::Player& thrower = *players.Find(simulated[2]);
  EXPECT_EQ(d.Field1.value, thrower.seat) << "not the fallen one, not the one without a grenade";
  EXPECT_EQ(d.Field2.value, CarriedItems::ThrownId(thrower.seat, 2));
  // The id has its kind and owner packed into it, so both can be read back without a lookup. The
  // round is part of it too, so the same seat's throws in rounds 2 and 3 do not share an id.
  EXPECT_EQ(PackedIdUtil::GetKind(d.Field2.value), CarriedItems::kThrownKind);
  EXPECT_EQ(PackedIdUtil::GetOwner(d.Field2.value), thrower.seat);
  EXPECT_NE(CarriedItems::ThrownId(thrower.seat, 2), CarriedItems::ThrownId(thrower.seat, 3)) << "one id a round";
  // The start is the player's position raised by 1.4 and moved 0.5 along z, with x unchanged: a
  // thrower at (2, 0, 3) would give (2, 1.4, 3.5).
  EXPECT_FLOAT_EQ(d.Field3.Field1.X.value, thrower.position.x);
  EXPECT_FLOAT_EQ(d.Field3.Field1.Y.value, thrower.position.y + 1.4f);
  EXPECT_FLOAT_EQ(d.Field3.Field1.Z.value, thrower.position.z + 0.5f);
  EXPECT_FLOAT_EQ(d.Field3.Field2.Y.value, thrower.yaw);
  EXPECT_TRUE(d.Field4.value);

  // The players and the round are the same as above and just the predicate differs.
  EXPECT_TRUE(CarriedItems::RoundThrow(players, 2, [](const PeerPlayers::Player&) { return false; }).empty())
      << "nobody carries one: no throw";
}

// The striker's relayed object goes in the hands of the item that takes the round's object: the striker is
// another opponent than the round's carrier while one lives, and lets the object go at the round's end.
TEST(StrikeRelays, TheStrikerIsNotTheRoundsCarrierWhileAnotherLivesAndItsObjectIsLetGo) {
  PeerPlayers players(5, 3, 1, 1001);
  const PeerPlayers::Player& client = *players.Find(1);
  std::vector<uint8_t> opponents;
  for (const PeerPlayers::Player& p : players.All())
    if (p.simulated && p.side != client.side) opponents.push_back(p.seat);
  ASSERT_GE(opponents.size(), 2u);
  // Striker returns null when nobody can strike, which is turned into seat 0 here so that the
  // checks can compare plain numbers. As the carrier argument, 0 means that there is no carrier to
  // avoid.
  const auto striker = [&](uint8_t carrier) {
    const PeerPlayers::Player* p = StrikeRelays::Striker(players, client, carrier);
    return p ? p->seat : uint8_t{0};
  };
  EXPECT_EQ(striker(0), opponents[0]);
  EXPECT_EQ(striker(opponents[0]), opponents[1]) << "not the round's carrier";
  // With all but the first opponent dead, the carrier itself is chosen: avoiding it is a
  // preference and not a ban.
  for (size_t i = 1; i < opponents.size(); ++i) players.Find(opponents[i])->alive = false;
  EXPECT_EQ(striker(opponents[0]), opponents[0]) << "the only one left";
  players.Find(opponents[0])->alive = false;
  EXPECT_EQ(striker(0), 0) << "nobody left to strike";

  // The returned pointers lead into the messages that the argument owns. That is why relays and
  // released are named variables that outlive taken and letGo; the call on a temporary below reads
  // nothing but whether the list is empty.
  const auto carried = [](const PeerPlayers::Messages& out) {
    std::vector<const net::BattleMessage363*> notices;
    for (const auto& m : out)
      if (m->Id() == net::BattleMessage363::MessageId) notices.push_back(static_cast<const net::BattleMessage363*>(m.get()));
    return notices;
  };
  // This opponent was put down above. Before and LetGo still build its messages, so the choice of
  // a living player rests with Striker.
  const PeerPlayers::Player& actor = *players.Find(opponents[1]);
  const PeerPlayers::Messages relays = StrikeRelays::Before(actor, client, 1, true);
  const PeerPlayers::Messages released = StrikeRelays::LetGo(actor, 1);
  const auto taken = carried(relays);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_TRUE(taken[0]->Data.Field5.value);
  EXPECT_TRUE(carried(StrikeRelays::Before(actor, client, 1, false)).empty()) << "no object of its own";
  const auto letGo = carried(released);
  ASSERT_EQ(letGo.size(), 1u);
  // LetGo is given the actor and the number but not the earlier messages, so it must arrive at the
  // same object id by itself. Field5 is true when the object is taken and false when it is let go.
  EXPECT_EQ(letGo[0]->Data.ObjectId.value, taken[0]->Data.ObjectId.value);
  EXPECT_FALSE(letGo[0]->Data.Field5.value);
  EXPECT_NE(taken[0]->Data.ObjectId.value, CarriedItems::ObjectId(actor.seat, 1)) << "not the round's object";
}

// A player whose second slot has an action of its own relays it once a turn, while the item is in
// hand, and then takes the gun back; the others only switch.
TEST(PeerPlayers, ASecondSlotsActionIsRelayedOnceATurnWhileTheItemIsInHand) {
  constexpr uint16_t kToolSlot = 96;
  constexpr uint8_t kToolAction = 16;
  PeerPlayers players(7, 3, 1, 1001);
  players.SetHandling(true);
  // The loop keeps overwriting the seat, so the last simulated player of side 2 is used; 0
  // afterwards means that none was found.
  uint8_t carrier = 0;
  for (const PeerPlayers::Player& p : players.All())
    if (p.simulated && p.side == 2) carrier = p.seat;
  ASSERT_NE(carrier, 0);
  PeerPlayers::Player& c = *players.Find(carrier);
  // The slot and its action are set before Respawn, so that the timers it starts already belong to
  // a player with a second action.
  c.secondSlot = kToolSlot;
  c.secondAction = kToolAction;
  players.Respawn(0);  // the handling's timers from the round's start

  // By seat, what its hands did, with the time.
  std::map<uint8_t, std::vector<std::pair<double, std::string>>> hands;
  for (double now = 0.05; now < 20; now += 0.05) {
    for (const auto& m : players.Step(now, 0.05, true)) {
      if (m->Id() == net::BattleMessage511::MessageId) {
        const auto& d = static_cast<const net::BattleMessage511&>(*m).Data;
        // Switches and actions go into one list per seat in the order they were sent, so
        // neighbours in the list are neighbours in time. The checks below depend on that.
        hands[d.Field1.value].emplace_back(now, "switch " + std::to_string(d.Field2.value));
      }
      if (m->Id() == net::BattleMessage194::MessageId) {
        const auto& d = static_cast<const net::BattleMessage194&>(*m).Data;
        hands[d.Field1.value].emplace_back(now, "action " + std::to_string(d.Field2.value));
      }
    }
  }
  const std::vector<std::pair<double, std::string>>& done = hands[carrier];
  int actions = 0;
  for (size_t i = 0; i < done.size(); ++i) {
    if (done[i].second != "action " + std::to_string(kToolAction)) continue;
    ++actions;
    // An action needs an entry on both sides to be compared with. The run must therefore not stop
    // between the action and the switch back to the gun.
    ASSERT_GE(i, 1u);
    ASSERT_LT(i + 1, done.size());
    EXPECT_EQ(done[i - 1].second, "switch " + std::to_string(kToolSlot)) << "the tool in hand first";
    EXPECT_EQ(done[i + 1].second, "switch 1") << "then the gun back";
    // Both spans start at the switch to the tool: with the tool at 4.00, the action at 4.50 and
    // the gun at 5.20, 0.50 is less than 1.20. An action in the same step as the switch back would
    // fail.
    EXPECT_LT(done[i].first - done[i - 1].first, done[i + 1].first - done[i - 1].first);
  }
  EXPECT_GE(actions, 1) << "at least one turn in twenty seconds";
  int switchesToTool = 0;
  // Each comparison adds 0 or 1. A turn that took the tool out and relayed no action would make
  // the two totals differ.
  for (const auto& [at, what] : done) switchesToTool += what == "switch " + std::to_string(kToolSlot);
  EXPECT_EQ(actions, switchesToTool) << "one action a turn";
  for (const auto& [seat, other] : hands) {
    if (seat == carrier) continue;
    for (const auto& [at, what] : other)
      EXPECT_NE(what, "action " + std::to_string(kToolAction)) << "seat " << int(seat) << " has no second action";
  }
}

}  // namespace
}  // namespace kestrel::peers
