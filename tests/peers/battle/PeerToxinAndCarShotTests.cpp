// A peer player's toxin removal (the relayed signal and its slow, then the slow lifted and the gun back; a fall or
// the round's end cuts it short) and the client's drone car shot down once it is left out in the world, its item used up.
#include <gtest/gtest.h>

#include <vector>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "peers/PeerCarShot.h"
#include "peers/PeerToxinRemoval.h"
#include "peers/PeerPlayers.h"

namespace kestrel::peers {
namespace {

constexpr uint8_t kClient = 1;

// Each case plays one removal from start to end and differs only in what happens after the signal.
// Messages from successive calls pile up in out, so an index is also an order: 0 the signal, 1 the
// slow set, 2 the slow lifted, 3 the gun.
TEST(PeerToxinRemoval, AnOpponentSignalsAndTakesItsGunBackUnlessAFallOrTheRoundsEndCutsItShort) {
  enum class Cut { None, Falls, RoundEnds };
  struct Case {
    const char* name;
    Cut cut;
  };
  for (const Case& c : {Case{"the whole removal", Cut::None}, Case{"the remover falls", Cut::Falls},
                        Case{"the round ends", Cut::RoundEnds}}) {
    SCOPED_TRACE(c.name);
    PeerPlayers players(1, 2, kClient, 1001);
    players.Respawn(0);
    PeerToxinRemoval removal;
    removal.Plan(0);
    std::vector<std::shared_ptr<net::IBattleMessage>> out;
    auto take = [&](const PeerToxinRemoval::Messages& m) { out.insert(out.end(), m.begin(), m.end()); };
    // Steps in tenths up to just under the due time, then makes the due step with the constant
    // itself, so summed rounding of 0.1 cannot decide whether the signal is due.
    for (double now = 0; now < PeerToxinRemoval::kRemoveAfter - 0.01; now += 0.1) take(removal.Step(now, players));
    EXPECT_TRUE(out.empty()) << "nothing before it is due";
    take(removal.Step(PeerToxinRemoval::kRemoveAfter, players));
    ASSERT_EQ(out.size(), 2u);
    const auto* signal = dynamic_cast<const net::BattleMessage349*>(out[0].get());
    ASSERT_NE(signal, nullptr);
    // Remover() is asked only after the signal, once a player has been picked. Find gives a
    // pointer into players, so clearing alive through it further down is what the next Step sees.
    PeerPlayers::Player* remover = players.Find(removal.Remover());
    ASSERT_NE(remover, nullptr);
    EXPECT_EQ(signal->Data.Field1.value, remover->seat);
    // The remover's slow attribute: set with the signal, lifted once the removal ends however it ends.
    auto expectSlow = [&](size_t at, float value) {
      // An ASSERT inside a lambda returns from the lambda alone. The case runs on after it, so
      // code that indexes out later needs its own size check.
      ASSERT_LT(at, out.size());
      const auto* slow = dynamic_cast<const net::BattleMessage371*>(out[at].get());
      ASSERT_NE(slow, nullptr) << "message " << at;
      EXPECT_EQ(slow->Data.Field1.value, remover->seat);
      EXPECT_EQ(static_cast<int>(slow->Data.Field2.value), PeerToxinRemoval::kSlowAttribute);
      EXPECT_EQ(slow->Data.Field3.value, value);
    };
    expectSlow(1, 1.0f);
    EXPECT_NE(remover->side, players.Find(kClient)->side) << "one of the client's opponents";
    EXPECT_FALSE(remover->held) << "it walks on: the removal takes its hands, not its feet";

    double now = PeerToxinRemoval::kRemoveAfter + 0.1;
    if (c.cut == Cut::Falls) remover->alive = false;
    // EndNow hands back its messages directly, so for this cut the lifted slow comes from EndNow.
    // In the other two cases it has to come from the steps that follow.
    if (c.cut == Cut::RoundEnds) take(removal.EndNow(players));
    // The steps run on to 3 past the due time in each case. That is long enough for the whole
    // removal to finish, and after a cut it shows that nothing more is sent.
    for (; now < PeerToxinRemoval::kRemoveAfter + 3; now += 0.1) take(removal.Step(now, players));
    const auto& counts = removal.GetCounts();
    EXPECT_EQ(counts.signals, 1);
    expectSlow(2, 0.0f);
    if (c.cut == Cut::Falls) {
      EXPECT_EQ(out.size(), 3u) << "a fallen remover takes no gun";
    } else {
      // With the round over the remover still stands, so it gets its gun back just as after a
      // whole removal: signal, slow 1, slow 0, gun makes four.
      ASSERT_EQ(out.size(), 4u);
      const auto* gun = dynamic_cast<const net::BattleMessage509*>(out[3].get());
      ASSERT_NE(gun, nullptr);
      EXPECT_EQ(gun->Data.Field1.value, remover->seat);
      EXPECT_EQ(gun->Data.Field2.value, PeerToxinRemoval::kGunSlot);
    }
    // Exactly one of done and cutShort counts a removal, while slowed and unslowed must both reach
    // 1 whichever way it ends, or a player would be left slow.
    EXPECT_EQ(counts.done, c.cut == Cut::None ? 1 : 0);
    EXPECT_EQ(counts.cutShort, c.cut == Cut::None ? 0 : 1);
    EXPECT_EQ(counts.slowed, 1);
    EXPECT_EQ(counts.unslowed, 1);
    EXPECT_TRUE(removal.Step(now + 10, players).empty()) << "once a match";
  }
}

// A due removal needs a player who is not held. With nobody free it sends nothing, and by the
// round's end it counts as skipped rather than cut short, since no signal went out.
TEST(PeerToxinRemoval, WaitsForAFreePlayerAndIsLetGoWhenNoneIsFreeBeforeTheRoundsEnd) {
  PeerPlayers players(1, 1, kClient, 1001);
  players.Respawn(0);
  // All() is walked through const references, so the write goes through Find by seat.
  for (const PeerPlayers::Player& p : players.All())
    if (p.simulated) players.Find(p.seat)->held = true;  // every peer player busy in a scripted act
  PeerToxinRemoval removal;
  removal.Plan(0);
  EXPECT_TRUE(removal.Step(PeerToxinRemoval::kRemoveAfter + 1, players).empty());
  EXPECT_TRUE(removal.EndNow(players).empty());
  EXPECT_EQ(removal.GetCounts().signals, 0);
  EXPECT_EQ(removal.GetCounts().skipped, 1);
}

// The car is planned at time 10, so the shot is due at 10 + kShotAfter. The three cases without a
// shot must all end the same way: no messages, shot 0 and letGo 1.
TEST(PeerCarShot, ALeftCarIsTakenByTheNearestOpponentUnlessTakenBackOrTheRoundEndsFirst) {
  // The owner kClient and the slot 30 are what the item message is checked for at the end of the
  // test.
  const uint64_t car = PackedIdUtil::Compose(9, kClient, 0, 30);
  enum class Then { Shot, TakenBack, RoundEnds, NoOpponent };
  struct Case {
    const char* name;
    Then then;
  };
  for (const Case& c : {Case{"shot down", Then::Shot}, Case{"taken back first", Then::TakenBack},
                        Case{"the round ends first", Then::RoundEnds}, Case{"no opponent stands", Then::NoOpponent}}) {
    SCOPED_TRACE(c.name);
    PeerPlayers players(1, 2, kClient, 1001);
    players.Respawn(0);
    const int clientSide = players.Find(kClient)->side;
    // With the client's opponents down before the plan is made, the due step finds no shooter and
    // the car is let go.
    if (c.then == Then::NoOpponent)
      for (const PeerPlayers::Player& p : players.All())
        if (p.side != clientSide) players.Find(p.seat)->alive = false;
    PeerCarShot shot;
    shot.Plan(car, 10);
    shot.Plan(car + 1, 10);  // once a match: a second leave changes nothing
    // Stepping 0.05 early proves the wait is kept, and leaves the car still pending so that the
    // next two lines can cancel it at the last moment.
    EXPECT_TRUE(shot.Step(10 + PeerCarShot::kShotAfter - 0.05, players, kClient).empty());
    if (c.then == Then::TakenBack) shot.TakenBack(car);
    if (c.then == Then::RoundEnds) shot.EndNow();
    const PeerCarShot::Messages out = shot.Step(10 + PeerCarShot::kShotAfter, players, kClient);
    // Asked before the cases part, so it also proves that a car let go is not shot at later.
    EXPECT_TRUE(shot.Step(20, players, kClient).empty()) << "one shot only";
    if (c.then != Then::Shot) {
      EXPECT_TRUE(out.empty());
      EXPECT_EQ(shot.GetCounts().shot, 0);
      EXPECT_EQ(shot.GetCounts().letGo, 1);
      continue;
    }
    ASSERT_EQ(out.size(), 2u);
    const auto* take = dynamic_cast<const net::BattleMessage96*>(out[0].get());
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(take->Data.Field1.value, car);
    const PeerPlayers::Player* shooter = players.Find(take->Data.Field2.value);
    ASSERT_NE(shooter, nullptr);
    EXPECT_NE(shooter->side, clientSide);
    // No living opponent may stand nearer to the client than the shooter. The shooter is in this
    // walk too and compares equal to itself, hence LE, which also lets a tie pass.
    for (const PeerPlayers::Player& p : players.All()) {
      if (p.alive && p.side != clientSide) {
        EXPECT_LE(GroundDistance(shooter->position, players.Find(kClient)->position),
                  GroundDistance(p.position, players.Find(kClient)->position));
      }
    }
    EXPECT_EQ(take->Data.Field3.value, PeerCarShot::kShotReason);
    EXPECT_EQ(shot.GetCounts().shot, 1);
    // Then the car's item is used up: its owner's id and item slot, as the client reads them.
    const auto* usedUp = dynamic_cast<const net::BattleMessage138*>(out[1].get());
    ASSERT_NE(usedUp, nullptr);
    EXPECT_EQ(PackedIdUtil::GetOwner(usedUp->Data.Field1.value), kClient);
    EXPECT_EQ(PackedIdUtil::GetSlot(usedUp->Data.Field1.value), 30u);
    EXPECT_EQ(shot.GetCounts().usedUp, 1);
  }
}

}  // namespace
}  // namespace kestrel::peers
