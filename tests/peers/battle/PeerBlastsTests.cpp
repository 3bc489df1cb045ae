// The battle server's side of the impact grenade and the hunter that seeks out
// the client's player, against the sample map's walls.

#include <gtest/gtest.h>

#include <cmath>

#include <limits>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/ClientPlantedCharges.h"
#include "peers/ClientThrownCharges.h"
#include "peers/ClientZoneCharges.h"
#include "peers/ObjectPlacements.h"
#include "peers/MapWalls.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "support/LogCapture.h"
#include "peers/PeerBlasts.h"
#include "peers/PeerHunt.h"
#include "peers/PeerPlayers.h"
#include "peers/PeerZoneCharge.h"
#include "net/battle/messages/messages_world.gen.h"
#include "support/TempDir.h"

namespace kestrel::peers {
namespace {

std::string Depot() { return (kestrel::testing::SourceDir() / "data/bundles/maps/Maps/depot/depot.scene").string(); }

net::NetVector3 N(const Point3& p) {
  net::NetVector3 v;
  v.X = p.x;
  v.Y = p.y;
  v.Z = p.z;
  return v;
}

// The client (side 1) and two of the peer's a side, on the sample map, standing where a case puts them.
struct Yard {
  PeerPlayers players{7, 2, 1, 1001};
  MapWalls walls;
  PeerPlayers::Player* own = nullptr;
  std::vector<PeerPlayers::Player*> mates, enemies;
  Yard() {
    std::string error;
    walls = MapWalls::FromSceneFile(Depot(), error);
    players.SetWalls(&walls);
    for (const auto& p : players.All()) {
      PeerPlayers::Player* found = players.Find(p.seat);
      if (!p.simulated) own = found;
      else (p.side == 1 ? mates : enemies).push_back(found);
    }
  }
  static void Place(PeerPlayers::Player& p, Point3 at) {
    p.position = at;
    p.route.clear();
  }
};

net::BattleMessage438 GoOff(uint64_t id, const Point3& at) {
  net::BattleMessage438 m;
  m.Data.Field1.ObjectId = id;
  m.Data.Field1.Field2.Field2 = N(at);
  return m;
}

std::vector<uint8_t> Struck(const PeerPlayers::Messages& out) {
  std::vector<uint8_t> seats;
  for (const auto& m : out) {
    if (m->Id() == net::BattleMessage137::MessageId)
      seats.push_back(static_cast<const net::BattleMessage137&>(*m).Data.Field4.GetItem(0).value);
  }
  return seats;
}

// The client's grenade: its launch is taken, its go-off hurts the enemies in reach that no wall shelters
// (never a mate, never one too far), a second report of it is nothing, and the object goes a moment later.
TEST(PeerBlasts, TheClientsGrenadeIsTakenItsBlastHitsTheEnemiesInReachAndInTheOpenAndItGoes) {
  Yard y;
  ASSERT_TRUE(y.own && y.mates.size() == 2 && y.enemies.size() == 2);
  ASSERT_FALSE(y.walls.Empty());
  PeerBlasts blasts;
  const uint64_t id = PackedIdUtil::Compose(PeerBlasts::kObjectKind, 1, 1, PeerBlasts::kItemSlot);

  net::BattleMessage200 launch;
  launch.Data.ObjectId = id;
  launch.Data.Field3.Field1 = N({9, 1.5f, 8});
  const PeerPlayers::Messages taken = blasts.Launched(launch);
  ASSERT_EQ(taken.size(), 1u);
  ASSERT_EQ(taken[0]->Id(), net::BattleMessage201::MessageId);
  const auto& answer = static_cast<const net::BattleMessage201&>(*taken[0]);
  EXPECT_TRUE(answer.Data.Field1.value);
  EXPECT_EQ(answer.Data.Field2.value, id);
  net::BattleMessage200 other = launch;
  other.Data.ObjectId = PackedIdUtil::Compose(26, 1, 2, 2);
  EXPECT_TRUE(blasts.Launched(other).empty()) << "another kind's launch is not the grenade's";

  // North of the warehouse, the blast at (8, 0, 9): an enemy 3 m off in the open, one 5 m off behind the
  // north wall, a mate 1 m off and a mate far away.
  const Point3 at{8, 0, 9};
  Yard::Place(*y.own, {12, 0, 12});
  Yard::Place(*y.enemies[0], {5, 0, 9});     // in the open, 3 m
  Yard::Place(*y.enemies[1], {7.5f, 0, 5});  // 4 m, but the north wall between
  Yard::Place(*y.mates[0], {9, 0, 9});       // a mate, 1 m
  Yard::Place(*y.mates[1], {-10, 0, -10});  // far
  const PeerPlayers::Messages hits = blasts.WentOff(GoOff(id, at), y.players, 10.0);
  EXPECT_EQ(Struck(hits), std::vector<uint8_t>{y.enemies[0]->seat});
  EXPECT_EQ(blasts.GetCounts().playersHit, 1);
  EXPECT_EQ(blasts.GetCounts().sheltered, 1);
  EXPECT_EQ(y.enemies[0]->health, PeerPlayers::kFullHealth - (PeerPlayers::kFullHealth / PeerPlayers::kHitsToKill + 1));
  EXPECT_EQ(y.mates[0]->health, PeerPlayers::kFullHealth);
  EXPECT_TRUE(blasts.WentOff(GoOff(id, at), y.players, 10.1).empty()) << "one object goes off once";

  EXPECT_TRUE(blasts.Step(10.0 + PeerBlasts::kRemoveAfter / 2, y.players).empty());
  const PeerPlayers::Messages gone = blasts.Step(10.0 + PeerBlasts::kRemoveAfter, y.players);
  ASSERT_EQ(gone.size(), 1u);
  ASSERT_EQ(gone[0]->Id(), net::BattleMessage186::MessageId);
  EXPECT_EQ(static_cast<const net::BattleMessage186&>(*gone[0]).Data.Field2.value, id);
  EXPECT_EQ(blasts.GetCounts().removed, 1);
}

// The client's thrown charge: its launch is taken and the charge kept where it left the hand; the trigger
// sets it off there (the enemy in reach in the open is hit, the sheltered one and the mate are not) and a
// moment later releases it, which tells the thrower it is gone; a trigger with nothing out, and a grenade's launch, are nothing.
TEST(ClientThrownCharges, TheTriggerSetsOffTheChargeWhereItWasThrownHitsTheEnemiesInReachAndReleasesIt) {
  Yard y;
  ASSERT_TRUE(y.own && y.mates.size() == 2 && y.enemies.size() == 2);
  ClientThrownCharges charges;
  const uint64_t id = PackedIdUtil::Compose(ClientThrownCharges::kObjectKind, 1, 0, 14);
  net::BattleMessage200 launch;
  launch.Data.ObjectId = id;
  launch.Data.Field3.Field1 = N({8, 0, 9});
  const PeerPlayers::Messages taken = charges.Launched(launch);
  ASSERT_EQ(taken.size(), 1u);
  ASSERT_EQ(taken[0]->Id(), net::BattleMessage201::MessageId);
  EXPECT_EQ(static_cast<const net::BattleMessage201&>(*taken[0]).Data.Field2.value, id);
  net::BattleMessage200 grenade = launch;
  grenade.Data.ObjectId = PackedIdUtil::Compose(PeerBlasts::kObjectKind, 1, 1, PeerBlasts::kItemSlot);
  EXPECT_TRUE(charges.Launched(grenade).empty()) << "the grenade is not a thrown charge";

  Yard::Place(*y.own, {12, 0, 12});
  Yard::Place(*y.enemies[0], {5, 0, 9});     // in the open, 3 m
  Yard::Place(*y.enemies[1], {7.5f, 0, 5});  // 4 m, but the north wall between
  Yard::Place(*y.mates[0], {9, 0, 9});
  Yard::Place(*y.mates[1], {-10, 0, -10});
  net::BattleMessage31 trigger;
  trigger.Data.Field1 = 15;
  const PeerPlayers::Messages out = charges.Triggered(trigger, y.players, 10.0);
  EXPECT_EQ(Struck(out), std::vector<uint8_t>{y.enemies[0]->seat});
  const std::vector<Point3> blasts = charges.TakeBlasts();
  ASSERT_EQ(blasts.size(), 1u) << "the blast's centre goes on to the map's blocks";
  EXPECT_EQ(blasts[0].z, 9.0f);
  EXPECT_TRUE(charges.TakeBlasts().empty()) << "taken once";
  EXPECT_TRUE(charges.Step(10.0 + ClientThrownCharges::kReleaseAfter / 2).empty()) << "not before the hands pressed";
  const PeerPlayers::Messages gone = charges.Step(10.0 + ClientThrownCharges::kReleaseAfter);
  ASSERT_EQ(gone.size(), 1u);
  ASSERT_EQ(gone[0]->Id(), net::BattleMessage368::MessageId);
  const auto& released = static_cast<const net::BattleMessage368&>(*gone[0]);
  EXPECT_EQ(released.Data.Field1.value, id);
  EXPECT_EQ(static_cast<int32_t>(released.Data.Field2), ClientThrownCharges::kReleased);
  EXPECT_EQ(charges.GetCounts().wentOff, 1);
  EXPECT_EQ(charges.GetCounts().playersHit, 1);
  EXPECT_EQ(charges.GetCounts().sheltered, 1);

  kestrel::testing::LogCapture log;
  EXPECT_TRUE(charges.Triggered(trigger, y.players, 12.0).empty()) << "the charge went off once";
  EXPECT_TRUE(charges.TakeBlasts().empty()) << "an idle trigger sets nothing off";
  EXPECT_EQ(charges.GetCounts().idle, 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "has no thrown charge out"), 1u);
}

// With repeated removals the release is followed by the same charge's removal by dispose, then discard.
TEST(ClientThrownCharges, WithRepeatedRemovalsTheReleaseIsFollowedByTheOtherTwoModes) {
  Yard y;
  ClientThrownCharges charges;
  charges.SetRepeatRemovals(true);
  const uint64_t id = PackedIdUtil::Compose(ClientThrownCharges::kObjectKind, 1, 0, 14);
  net::BattleMessage200 launch;
  launch.Data.ObjectId = id;
  launch.Data.Field3.Field1 = N({8, 0, 9});
  charges.Launched(launch);
  net::BattleMessage31 trigger;
  trigger.Data.Field1 = 15;
  charges.Triggered(trigger, y.players, 10.0);
  const PeerPlayers::Messages gone = charges.Step(10.0 + ClientThrownCharges::kReleaseAfter);
  std::vector<int32_t> modes;
  for (const auto& m : gone) {
    ASSERT_EQ(m->Id(), net::BattleMessage368::MessageId);
    const auto& removal = static_cast<const net::BattleMessage368&>(*m);
    EXPECT_EQ(removal.Data.Field1.value, id);
    modes.push_back(static_cast<int32_t>(removal.Data.Field2));
  }
  EXPECT_EQ(modes, (std::vector<int32_t>{ClientThrownCharges::kReleased, ClientThrownCharges::kDisposed,
                                         ClientThrownCharges::kDiscarded}));
  EXPECT_EQ(charges.GetCounts().repeatedRemovals, 2);
  EXPECT_TRUE(charges.Step(30.0).empty()) << "once";
}

// The thrower takes its charge back before setting it off: the take-back is heard and the charge released,
// after which the trigger finds nothing out; a charge already set off, and one never thrown, are
// not held and give nothing.
TEST(ClientThrownCharges, ATakenBackChargeIsRemovedAndCannotGoOff) {
  Yard y;
  ClientThrownCharges charges;
  const uint64_t kept = PackedIdUtil::Compose(ClientThrownCharges::kObjectKind, 1, 0, 14);
  const uint64_t fired = PackedIdUtil::Compose(ClientThrownCharges::kObjectKind, 1, 1, 14);
  for (const uint64_t id : {kept, fired}) {
    net::BattleMessage200 launch;
    launch.Data.ObjectId = id;
    launch.Data.Field3.Field1 = N({8, 0, 9});
    charges.Launched(launch);
  }
  net::BattleMessage366 recall;
  recall.Data.Field1 = kept;
  ASSERT_TRUE(charges.Holds(kept));
  const PeerPlayers::Messages back = charges.TakenBack(recall, 1);
  ASSERT_EQ(back.size(), 2u);
  ASSERT_EQ(back[0]->Id(), net::BattleMessage367::MessageId);
  EXPECT_EQ(static_cast<const net::BattleMessage367&>(*back[0]).Data.Field1.value, 1);
  EXPECT_EQ(static_cast<const net::BattleMessage367&>(*back[0]).Data.Field2.value, kept);
  ASSERT_EQ(back[1]->Id(), net::BattleMessage368::MessageId);
  EXPECT_EQ(static_cast<const net::BattleMessage368&>(*back[1]).Data.Field1.value, kept);
  EXPECT_EQ(static_cast<int32_t>(static_cast<const net::BattleMessage368&>(*back[1]).Data.Field2),
            ClientThrownCharges::kReleased);
  EXPECT_FALSE(charges.Holds(kept));
  EXPECT_TRUE(charges.TakenBack(recall, 1).empty()) << "taken back once";

  net::BattleMessage31 trigger;
  charges.Triggered(trigger, y.players, 10.0);
  EXPECT_EQ(charges.GetCounts().wentOff, 1) << "only the charge still out goes off";
  recall.Data.Field1 = fired;
  EXPECT_FALSE(charges.Holds(fired)) << "a charge set off is no longer the thrower's to take";
  EXPECT_TRUE(charges.TakenBack(recall, 1).empty());
  recall.Data.Field1 = PackedIdUtil::Compose(ClientThrownCharges::kObjectKind, 1, 2, 14);
  EXPECT_TRUE(charges.TakenBack(recall, 1).empty()) << "never thrown";
  EXPECT_EQ(charges.GetCounts().takenBack, 1);
}

// The client's zone charge: its launch is taken; after its flight it is landed once on the floor a few metres
// out along the throw's level direction (a repeated launch is taken again but not landed twice), and removed
// after its time; a round's end removes what is still out; a grenade's launch is nothing.
TEST(ClientZoneCharges, ALaunchedChargeIsLandedOnceAlongTheThrowThenRemoved) {
  ClientZoneCharges charges;
  const uint64_t id = PackedIdUtil::Compose(ClientZoneCharges::kObjectKind, 1, 0, 30);
  net::BattleMessage200 launch;
  launch.Data.ObjectId = id;
  launch.Data.Field3.Field1 = N({2, 1.5f, 3});
  launch.Data.Field3.Field2 = N({0, 0.6f, 0.8f});
  const PeerPlayers::Messages taken = charges.Launched(launch, 10.0);
  ASSERT_EQ(taken.size(), 1u);
  ASSERT_EQ(taken[0]->Id(), net::BattleMessage201::MessageId);
  EXPECT_TRUE(static_cast<const net::BattleMessage201&>(*taken[0]).Data.Field1.value);
  EXPECT_EQ(charges.Launched(launch, 10.1).size(), 1u) << "a repeated launch is answered";
  net::BattleMessage200 grenade = launch;
  grenade.Data.ObjectId = PackedIdUtil::Compose(PeerBlasts::kObjectKind, 1, 1, PeerBlasts::kItemSlot);
  EXPECT_TRUE(charges.Launched(grenade, 10.0).empty());

  EXPECT_TRUE(charges.Step(10.0 + ClientZoneCharges::kFlight / 2).empty()) << "still in flight";
  net::BattleMessage179 pose;
  pose.Data.ObjectId = id;
  charges.Moved(pose);
  pose.Data.ObjectId = grenade.Data.ObjectId;
  charges.Moved(pose);
  EXPECT_EQ(charges.GetCounts().poses, 1) << "only the charge's own flight";
  const double landing = 10.0 + ClientZoneCharges::kFlight;
  const PeerPlayers::Messages landed = charges.Step(landing);
  ASSERT_EQ(landed.size(), 1u) << "landed once";
  ASSERT_EQ(landed[0]->Id(), net::BattleMessage184::MessageId);
  const auto& land = static_cast<const net::BattleMessage184&>(*landed[0]);
  EXPECT_EQ(land.Data.Field1.value, id);
  EXPECT_FLOAT_EQ(land.Data.Field3.X.value, 2.0f);
  EXPECT_FLOAT_EQ(land.Data.Field3.Y.value, 0.0f) << "on the floor";
  EXPECT_FLOAT_EQ(land.Data.Field3.Z.value, 3.0f + ClientZoneCharges::kReach);
  EXPECT_TRUE(charges.Step(landing + ClientZoneCharges::kRemoveAfter / 2).empty()) << "its zone has its time";
  const PeerPlayers::Messages gone = charges.Step(landing + ClientZoneCharges::kRemoveAfter);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0]->Id(), net::BattleMessage186::MessageId);
  EXPECT_EQ(charges.GetCounts().thrown, 2);
  EXPECT_EQ(charges.GetCounts().landed, 1);
  EXPECT_EQ(charges.GetCounts().removed, 1);
  pose.Data.ObjectId = id;
  charges.Moved(pose);
  EXPECT_EQ(charges.GetCounts().poses, 1) << "landed: no longer flying";

  charges.Launched(launch, 20.0);
  EXPECT_EQ(charges.RemoveAll().size(), 1u) << "the round's end takes it out unlanded";
  EXPECT_TRUE(charges.Step(30.0).empty());
}

// The opponent's zone charge: once a match, a while into the first round's play, the first of the client's
// opponents has its charge made and launched from its hand with the fuse time left, then removed once its
// zone has had its time; a busy thrower is waited for, a fallen one throws nothing, and a round's end
// takes out a charge still out.
TEST(PeerZoneCharge, TheFirstOpponentLaunchesItsChargeOnceWithItsFuseLeftAndTheServerRemovesIt) {
  PeerPlayers players(7, 2, 1, 1001);
  const uint8_t seat = PeerZoneCharge::Thrower(players);
  PeerPlayers::Player* thrower = players.Find(seat);
  ASSERT_NE(thrower, nullptr);
  EXPECT_NE(thrower->side, players.ClientSide());
  EXPECT_EQ(PeerZoneCharge::Thrower(PeerPlayers(7, 0, 1, 1001)), 0) << "no opponent, no thrower";

  PeerZoneCharge charge;
  EXPECT_TRUE(charge.Step(100.0, players).empty()) << "nothing planned";
  charge.Plan(10.0);
  const double due = 10.0 + PeerZoneCharge::kThrowAfter;
  EXPECT_TRUE(charge.Step(due - 0.1, players).empty());
  thrower->throwPhase = 1;
  EXPECT_TRUE(charge.Step(due, players).empty()) << "its grenade in hand: the charge waits";
  thrower->throwPhase = 0;
  const PeerZoneCharge::Messages thrown = charge.Step(due + 0.5, players);
  ASSERT_EQ(thrown.size(), 3u);
  // The thrower takes the charge in hand first: the whole slot, above one byte.
  auto switchTo = [&](const std::shared_ptr<net::IBattleMessage>& m) {
    EXPECT_EQ(m->Id(), net::BattleMessage511::MessageId);
    const auto& s = static_cast<const net::BattleMessage511&>(*m);
    EXPECT_EQ(s.Data.Field1.value, seat);
    return s.Data.Field2.value;
  };
  EXPECT_EQ(switchTo(thrown[0]), PeerZoneCharge::kChargeSlot);
  const PeerZoneCharge::Messages launched(thrown.begin() + 1, thrown.end());
  ASSERT_EQ(launched[0]->Id(), net::BattleMessage176::MessageId);
  const auto& made = static_cast<const net::BattleMessage176&>(*launched[0]);
  const uint64_t id = made.Data.Field2.value;
  EXPECT_TRUE(made.Data.Field1.value);
  EXPECT_EQ(id, PeerZoneCharge::ObjectId(seat));
  EXPECT_EQ(PackedIdUtil::GetKind(id), PeerZoneCharge::kObjectKind);
  EXPECT_EQ(PackedIdUtil::GetOwner(id) & 0xFF, seat);
  EXPECT_EQ(PackedIdUtil::GetSlot(id), PeerZoneCharge::kChargeSlot);
  ASSERT_EQ(launched[1]->Id(), net::BattleMessage437::MessageId);
  const auto& launch = static_cast<const net::BattleMessage437&>(*launched[1]);
  EXPECT_EQ(launch.Data.Field1.value, PeerZoneCharge::kFuseMs);
  EXPECT_EQ(launch.Data.Field2.ObjectId.value, id);
  EXPECT_FLOAT_EQ(launch.Data.Field2.Field2.Field2.X.value, thrower->position.x) << "from the thrower's hand";
  EXPECT_GT(launch.Data.Field2.Field2.Field2.Y.value, thrower->position.y);
  EXPECT_FLOAT_EQ(launch.Data.Field2.Field3.Y.value, PeerZoneCharge::kThrowLift);
  const float level = std::hypot(launch.Data.Field2.Field3.X.value, launch.Data.Field2.Field3.Z.value);
  EXPECT_NEAR(level, PeerZoneCharge::kThrowSpeed, 1e-4f);
  // Towards the nearest standing simulated enemy (the client's player is not aimed at).
  const PeerPlayers::Player* target = nullptr;
  for (const auto& p : players.All())
    if (p.simulated && p.alive && p.side != thrower->side &&
        (!target || GroundDistance(p.position, thrower->position) < GroundDistance(target->position, thrower->position)))
      target = &p;
  ASSERT_NE(target, nullptr);
  const float dx = target->position.x - thrower->position.x, dz = target->position.z - thrower->position.z;
  const float apart = std::hypot(dx, dz);
  EXPECT_NEAR(launch.Data.Field2.Field3.X.value, dx / apart * PeerZoneCharge::kThrowSpeed, 1e-3f);
  EXPECT_NEAR(launch.Data.Field2.Field3.Z.value, dz / apart * PeerZoneCharge::kThrowSpeed, 1e-3f);
  const float faces = launch.Data.Field2.Field2.Field1.Y.value / 57.29578f;
  EXPECT_NEAR(std::sin(faces), dx / apart, 1e-3f) << "the launch faces its way";
  EXPECT_NEAR(std::cos(faces), dz / apart, 1e-3f);

  const double gunBack = due + 0.5 + PeerZoneCharge::kGunBackAfter;
  EXPECT_TRUE(charge.Step(gunBack - 0.1, players).empty());
  const PeerZoneCharge::Messages back = charge.Step(gunBack, players);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(switchTo(back[0]), PeerZoneCharge::kGunSlot) << "and its gun back after the throw";
  const double removal = due + 0.5 + PeerZoneCharge::kRemoveAfter;
  EXPECT_TRUE(charge.Step(removal - 0.1, players).empty()) << "its zone has its time";
  const PeerZoneCharge::Messages gone = charge.Step(removal, players);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0]->Id(), net::BattleMessage186::MessageId);
  charge.Plan(200.0);
  EXPECT_TRUE(charge.Step(300.0, players).empty()) << "once a match";
  EXPECT_TRUE(charge.EndNow().empty());
  EXPECT_EQ(charge.GetCounts().launched, 1);
  EXPECT_EQ(charge.GetCounts().removed, 1);
  EXPECT_EQ(charge.GetCounts().skipped, 0);

  PeerZoneCharge cutShort;
  cutShort.Plan(0.0);
  cutShort.Step(PeerZoneCharge::kThrowAfter, players);
  const PeerZoneCharge::Messages withTheRound = cutShort.EndNow();
  ASSERT_EQ(withTheRound.size(), 1u) << "the round's end takes the charge out";
  EXPECT_EQ(withTheRound[0]->Id(), net::BattleMessage186::MessageId);
  EXPECT_EQ(cutShort.GetCounts().removed, 1);

  // A throw planned earlier in the round comes at its own time; a negative delay is no delay. With no
  // simulated enemy standing it goes where the thrower faces.
  thrower->alive = true;
  for (const auto& p : players.All())
    if (p.simulated && p.side != thrower->side) players.Find(p.seat)->alive = false;
  PeerZoneCharge early;
  early.Plan(0.0, 3.0);
  EXPECT_TRUE(early.Step(2.9, players).empty());
  const PeerZoneCharge::Messages faced = early.Step(3.0, players);
  ASSERT_EQ(faced.size(), 3u);
  EXPECT_FLOAT_EQ(static_cast<const net::BattleMessage437&>(*faced[2]).Data.Field2.Field2.Field1.Y.value, thrower->yaw);
  PeerZoneCharge now;
  now.Plan(5.0, -1.0);
  EXPECT_EQ(now.Step(5.0, players).size(), 3u);

  PeerZoneCharge fallen;
  fallen.Plan(0.0);
  thrower->alive = false;
  EXPECT_TRUE(fallen.Step(PeerZoneCharge::kThrowAfter, players).empty());
  EXPECT_TRUE(fallen.EndNow().empty());
  EXPECT_EQ(fallen.GetCounts().skipped, 1);
  EXPECT_EQ(fallen.GetCounts().launched, 0);
}

// The client's planted charge, placed through the placements: its set-off blasts where it was placed (the
// enemy in the open is hit, the sheltered one and the mate are not) and releases it at once; a set-off of
// another's object, of an object of another kind or of one already gone is refused and changes nothing.
TEST(ClientPlantedCharges, TheSetOffBlastsTheSendersOwnChargeWhereItWasPlacedAndReleasesItOnce) {
  Yard y;
  ASSERT_TRUE(y.own && y.mates.size() == 2 && y.enemies.size() == 2);
  ObjectPlacements placements;
  const auto place = [&](uint64_t id, uint8_t player) {
    net::BattleMessage362 report;
    report.Data.Field1 = id;
    // Turned upright against the wall; the position follows the angles, as the client writes them.
    report.Data.Field4.Field1 = N({90, 0, 0});
    report.Data.Field4.Field2 = N({8, 1, 9});
    return placements.Place(report, player).error;
  };
  const uint64_t own = PackedIdUtil::Compose(ClientPlantedCharges::kObjectKind, 1, 0, 2850);
  const uint64_t others = PackedIdUtil::Compose(ClientPlantedCharges::kObjectKind, 5, 0, 2850);
  const uint64_t wire = PackedIdUtil::Compose(28, 1, 0, 2050);
  ASSERT_EQ(place(own, 1), "");
  ASSERT_EQ(place(others, 5), "");
  ASSERT_EQ(place(wire, 1), "");
  EXPECT_EQ(placements.Holding(1, ClientPlantedCharges::kObjectKind), 1);

  Yard::Place(*y.own, {12, 0, 12});
  Yard::Place(*y.enemies[0], {5, 0, 9});     // in the open, 3 m
  Yard::Place(*y.enemies[1], {7.5f, 0, 5});  // 4 m, but the north wall between
  Yard::Place(*y.mates[0], {9, 0, 9});
  Yard::Place(*y.mates[1], {-10, 0, -10});
  ClientPlantedCharges charges;
  const auto setOff = [&](uint64_t id) {
    net::BattleMessage374 request;
    request.Data.SlotId = 2850;
    request.Data.ObjectId = id;
    return charges.SetOff(request, 1, placements, y.players);
  };
  kestrel::testing::LogCapture log;
  for (const uint64_t refused : {others, wire}) EXPECT_TRUE(setOff(refused).empty());
  EXPECT_EQ(charges.GetCounts().refused, 2);

  const PeerPlayers::Messages out = setOff(own);
  EXPECT_EQ(Struck(out), std::vector<uint8_t>{y.enemies[0]->seat});
  ASSERT_FALSE(out.empty());
  ASSERT_EQ(out.back()->Id(), net::BattleMessage368::MessageId);
  const auto& released = static_cast<const net::BattleMessage368&>(*out.back());
  EXPECT_EQ(released.Data.Field1.value, own);
  EXPECT_EQ(static_cast<int32_t>(released.Data.Field2), ClientPlantedCharges::kReleased);
  const std::vector<Point3> blasts = charges.TakeBlasts();
  ASSERT_EQ(blasts.size(), 1u) << "the blast's centre goes on to the map's blocks";
  EXPECT_EQ(blasts[0].x, 8.0f);
  EXPECT_EQ(blasts[0].z, 9.0f);
  EXPECT_EQ(placements.Holding(1, ClientPlantedCharges::kObjectKind), 0) << "gone from the world";

  EXPECT_TRUE(setOff(own).empty()) << "it went off once";
  EXPECT_EQ(charges.GetCounts().setOff, 1);
  EXPECT_EQ(charges.GetCounts().refused, 3);
  EXPECT_EQ(charges.GetCounts().playersHit, 1);
  EXPECT_EQ(charges.GetCounts().sheltered, 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "the client's set-off"), 3u) << log.Dump();
  EXPECT_EQ(placements.Holding(5, ClientPlantedCharges::kObjectKind), 1) << "another's charge stays";
}

// A blast takes the last of an enemy's health like a shot does: the kill follows the hit.
TEST(PeerBlasts, ABlastOnAWoundedEnemyKillsIt) {
  Yard y;
  PeerBlasts blasts;
  Yard::Place(*y.own, {12, 0, 12});
  for (auto* p : y.enemies) Yard::Place(*p, {-12, 0, 14});
  Yard::Place(*y.enemies[0], {8, 0, 10});
  y.enemies[0]->health = 10;
  const uint64_t id = PackedIdUtil::Compose(PeerBlasts::kObjectKind, 1, 1, PeerBlasts::kItemSlot);
  const PeerPlayers::Messages out = blasts.WentOff(GoOff(id, {8, 0, 9}), y.players, 1.0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out.back()->Id(), net::BattleMessage51::MessageId);
  EXPECT_FALSE(y.enemies[0]->alive);
  EXPECT_EQ(y.players.GetCounts().kills, 1);
}

// The peer's own throw, by the first of the client's opponents that sees an enemy: the switch, the object (kind 20, its item's slot) with its flight, the switch back;
// its landing at the target after the flight and its removal after that. Once a match.
TEST(PeerBlasts, OneOfThePeersPlayersThrowsOnceAtTheNearestEnemyInSightAndItLandsAndGoes) {
  Yard y;
  PeerBlasts blasts;
  Yard::Place(*y.own, {0, 0, 10});
  for (auto* p : y.mates) Yard::Place(*p, {-12, 0, -14});
  Yard::Place(*y.enemies[0], {0, 0, 16});
  Yard::Place(*y.enemies[1], {16, 0, -14});
  blasts.Plan(0);
  blasts.Plan(5);  // once a match
  EXPECT_TRUE(blasts.Step(PeerBlasts::kThrowAfter - 0.1, y.players).empty());
  const PeerPlayers::Messages thrown = blasts.Step(PeerBlasts::kThrowAfter, y.players);
  ASSERT_EQ(thrown.size(), 3u);
  EXPECT_EQ(thrown[0]->Id(), net::BattleMessage511::MessageId);
  EXPECT_EQ(static_cast<const net::BattleMessage511&>(*thrown[0]).Data.Field2.value, PeerBlasts::kItemSlot);
  ASSERT_EQ(thrown[1]->Id(), net::BattleMessage432::MessageId);
  const auto& made = static_cast<const net::BattleMessage432&>(*thrown[1]);
  const uint64_t id = made.Data.Field3.ObjectId.value;
  EXPECT_EQ(made.Data.Field1.value, y.enemies[0]->seat);
  EXPECT_TRUE(made.Data.Field2.value);
  EXPECT_EQ(PackedIdUtil::GetKind(id), PeerBlasts::kObjectKind);
  EXPECT_EQ(PackedIdUtil::GetSlot(id), PeerBlasts::kItemSlot);
  EXPECT_LT(made.Data.Field3.Field3.Z.value, 0) << "it flies towards the client, south of it";
  // The throw's action goes with it, and the gun comes back only once the throw has run.
  ASSERT_EQ(thrown[2]->Id(), net::BattleMessage194::MessageId);
  EXPECT_EQ(static_cast<const net::BattleMessage194&>(*thrown[2]).Data.Field2, PeerPlayers::kThrowAction);
  const double gunBackAt = PeerBlasts::kThrowAfter + PeerPlayers::kThrowSeconds;
  EXPECT_TRUE(blasts.Step(gunBackAt - 0.05, y.players).empty());
  const PeerPlayers::Messages back = blasts.Step(gunBackAt, y.players);
  ASSERT_EQ(back.size(), 1u);
  ASSERT_EQ(back[0]->Id(), net::BattleMessage511::MessageId);
  EXPECT_EQ(static_cast<const net::BattleMessage511&>(*back[0]).Data.Field2.value, 1);

  const double landAt = PeerBlasts::kThrowAfter + PeerBlasts::kFlight;
  const PeerPlayers::Messages landed = blasts.Step(landAt, y.players);
  ASSERT_EQ(landed.size(), 1u);
  ASSERT_EQ(landed[0]->Id(), net::BattleMessage184::MessageId);
  EXPECT_FLOAT_EQ(static_cast<const net::BattleMessage184&>(*landed[0]).Data.Field3.Z.value, 10);
  // At rest it goes off: the owner's report relayed where it lies, and the blast wounds the client there.
  EXPECT_TRUE(blasts.Step(landAt + PeerBlasts::kGoOffAfterRest - 0.1, y.players).empty());
  const PeerPlayers::Messages wentOff = blasts.Step(landAt + PeerBlasts::kGoOffAfterRest, y.players);
  ASSERT_FALSE(wentOff.empty());
  ASSERT_EQ(wentOff[0]->Id(), net::BattleMessage439::MessageId);
  const auto& relay = static_cast<const net::BattleMessage439&>(*wentOff[0]);
  EXPECT_EQ(relay.Data.Field1.ObjectId.value, id);
  EXPECT_FLOAT_EQ(relay.Data.Field1.Field2.Field2.Z.value, 10);
  EXPECT_EQ(Struck(wentOff), (std::vector<uint8_t>{y.own->seat})) << "the client's player, not the thrower's mates";
  EXPECT_TRUE(y.own->alive);
  EXPECT_EQ(blasts.GetCounts().peerGoOffs, 1);
  EXPECT_EQ(blasts.GetCounts().peerBlastHits, 1);
  const PeerPlayers::Messages gone = blasts.Step(landAt + PeerBlasts::kLinger, y.players);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0]->Id(), net::BattleMessage186::MessageId);
  EXPECT_TRUE(blasts.Step(30, y.players).empty()) << "once a match";
  EXPECT_EQ(blasts.GetCounts().peerThrows, 1);
}

// A kit without the grenade has no item to switch to: the next opponent in sight throws, or none does.
TEST(PeerBlasts, OnlyAPlayerWhoseKitHoldsTheGrenadeThrowsIt) {
  Yard y;
  Yard::Place(*y.own, {0, 0, 10});
  for (auto* p : y.mates) Yard::Place(*p, {-12, 0, -14});
  Yard::Place(*y.enemies[0], {0, 0, 16});
  Yard::Place(*y.enemies[1], {2, 0, 16});
  const uint8_t first = y.enemies[0]->seat;
  PeerBlasts second;
  second.Plan(0);
  const PeerPlayers::Messages thrown = second.Step(PeerBlasts::kThrowAfter, y.players,
                                                   [&](const PeerPlayers::Player& p) { return p.seat != first; });
  ASSERT_EQ(thrown.size(), 3u);
  ASSERT_EQ(thrown[1]->Id(), net::BattleMessage432::MessageId);
  EXPECT_EQ(static_cast<const net::BattleMessage432&>(*thrown[1]).Data.Field1.value, y.enemies[1]->seat);

  PeerBlasts none;
  none.Plan(0);
  EXPECT_TRUE(none.Step(PeerBlasts::kThrowAfter, y.players, [](const PeerPlayers::Player&) { return false; }).empty());
  EXPECT_EQ(none.GetCounts().peerThrows, 0);
}

// The hunter takes a stand in sight of the client's player on its own side of it; with the warehouse
// on the straight way, a stand round its corner that the walls leave open. A client that is down is left.
TEST(PeerHunt, TheFirstLivingEnemyTakesAStandInSightOfTheClientWhereTheWallsLeaveItOpen) {
  struct Case {
    const char* name;
    Point3 client, hunter;
  };
  for (const Case& k : {Case{"in the open north yard", {9, 0, 8}, {-5, 0, 14}},
                        Case{"the client east of the warehouse, the hunter north", {11, 0, 0}, {0, 0, 14}}}) {
    SCOPED_TRACE(k.name);
    Yard y;
    Yard::Place(*y.own, k.client);
    Yard::Place(*y.enemies[0], k.hunter);
    Yard::Place(*y.enemies[1], {-16, 0, -16});
    PeerHunt hunt;
    const std::optional<Point3> stand = hunt.Step(0, y.players, &y.walls);
    ASSERT_TRUE(stand.has_value());
    EXPECT_FALSE(y.walls.Blocks({k.hunter.x, 0.5f, k.hunter.z}, {stand->x, 0.5f, stand->z})) << "the way there";
    const float dx = stand->x - k.client.x, dz = stand->z - k.client.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), PeerHunt::kStandOff, 1e-3f);
    EXPECT_FALSE(y.walls.Blocks({stand->x, 1.2f, stand->z}, {k.client.x, 1.2f, k.client.z}));
    ASSERT_EQ(y.enemies[0]->route.size(), 1u);
    EXPECT_FLOAT_EQ(y.enemies[0]->route[0].x, stand->x);
    EXPECT_TRUE(y.enemies[1]->route.empty()) << "only the first living enemy hunts";
    EXPECT_FALSE(hunt.Step(PeerHunt::kInterval / 2, y.players, &y.walls)) << "not before its interval";
    y.enemies[0]->alive = false;
    Yard::Place(*y.enemies[1], k.hunter);
    EXPECT_TRUE(hunt.Step(PeerHunt::kInterval, y.players, &y.walls)) << "the next living one takes over";
    EXPECT_EQ(y.enemies[1]->route.size(), 1u);
  }
  Yard y;
  Yard::Place(*y.own, {9, 0, 8});
  y.own->alive = false;
  PeerHunt hunt;
  EXPECT_FALSE(hunt.Step(0, y.players, &y.walls));
  EXPECT_EQ(hunt.Stands(), 0);
}

TEST(PeerHunt, AnOpponentStandsAheadOfTheClientsDroneInItsLowCamerasSightUntilTheDroneIsLeft) {
  Yard y;
  Yard::Place(*y.own, {0, 0, 9});
  Yard::Place(*y.enemies[0], {-5, 0, 14});
  for (size_t i = 1; i < y.enemies.size(); ++i) Yard::Place(*y.enemies[i], {-16, 0, -16});
  PeerHunt hunt;
  // Put down north of the warehouse, heading north: the opponent nearest a stand takes it.
  const Point3 car{0, 0, 10};
  const std::optional<Point3> stand = hunt.StandBeforeCar(y.players, &y.walls, car, 0);
  ASSERT_TRUE(stand.has_value());
  EXPECT_NEAR(stand->x, 0, 2.0f) << "ahead of the drone, near its heading";
  EXPECT_GT(stand->z, car.z + 3);
  EXPECT_FALSE(y.walls.Blocks({car.x, 0.3f, car.z}, {stand->x, 1.2f, stand->z})) << "in the low camera's sight";
  ASSERT_EQ(y.enemies[0]->route.size(), 1u);
  EXPECT_FLOAT_EQ(y.enemies[0]->route[0].z, stand->z);
  EXPECT_TRUE(y.enemies[1]->route.empty()) << "the farther opponents keep their routes";
  EXPECT_FALSE(hunt.Step(10, y.players, &y.walls)) << "the hunt holds while the drone is out";
  hunt.LeaveCar();
  EXPECT_TRUE(hunt.Step(10, y.players, &y.walls)) << "and goes on once it is left";
  EXPECT_EQ(hunt.CarStands(), 1);

  // Heading north from behind the yard's low barrier, or into the warehouse's east wall: the low
  // camera sees nobody beyond either, so no stand is taken.
  struct Case {
    const char* name;
    Point3 car;
    float yaw;
  };
  for (const Case& k : {Case{"the low barrier ahead", {9, 0, 8}, 0}, Case{"the warehouse wall ahead", {11, 0, 0}, -90}}) {
    SCOPED_TRACE(k.name);
    PeerHunt blocked;
    EXPECT_FALSE(blocked.StandBeforeCar(y.players, &y.walls, k.car, k.yaw));
    EXPECT_FALSE(blocked.AtCar());
  }
}

}  // namespace
}  // namespace kestrel::peers

namespace kestrel::peers {
namespace {

// The heat charge's set-offs go to the installed charges of its own kind: a planted charge of the same
// player is not one of them, and its own charge blasts where it was placed.
TEST(ClientPlantedCharges, TheHeatChargesSetOffTakesOnlyChargesOfItsKind) {
  Yard y;
  ObjectPlacements placements;
  const auto place = [&](uint64_t id) {
    net::BattleMessage362 report;
    report.Data.Field1 = id;
    report.Data.Field4.Field2 = N({-10, 1, -9});
    return placements.Place(report, 1).error;
  };
  const uint64_t heat = PackedIdUtil::Compose(ClientPlantedCharges::kHeatChargeKind, 1, 0, 7700);
  const uint64_t planted = PackedIdUtil::Compose(ClientPlantedCharges::kObjectKind, 1, 0, 2850);
  ASSERT_EQ(place(heat), "");
  ASSERT_EQ(place(planted), "");
  ClientPlantedCharges charges{ClientPlantedCharges::kHeatChargeKind};
  const auto setOff = [&](uint64_t id) {
    net::BattleMessage374 request;
    request.Data.SlotId = 7700;
    request.Data.ObjectId = id;
    return charges.SetOff(request, 1, placements, y.players);
  };
  kestrel::testing::LogCapture log;
  EXPECT_TRUE(setOff(planted).empty());
  EXPECT_EQ(placements.Holding(1, ClientPlantedCharges::kObjectKind), 1) << "the planted charge stays";
  const PeerPlayers::Messages out = setOff(heat);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back()->Id(), net::BattleMessage368::MessageId);
  const std::vector<Point3> blasts = charges.TakeBlasts();
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_EQ(blasts[0].x, -10.0f);
  EXPECT_EQ(charges.GetCounts().setOff, 1);
  EXPECT_EQ(charges.GetCounts().refused, 1);
  EXPECT_EQ(placements.Holding(1, ClientPlantedCharges::kHeatChargeKind), 0);
}

net::BattleMessage431 Record(uint64_t id, const Point3& at) {
  net::BattleMessage431 record;
  record.Data.Field1.ObjectId = id;
  record.Data.Field1.Field2.Field2 = N(at);
  return record;
}

// A charge that sticks reports itself in object records: the first keeps it where it starts, the later ones
// move it, and the trigger blasts where the last one put it; a record that puts it nowhere, or one of another
// kind, changes nothing.
TEST(ClientThrownCharges, AStickingChargeGoesOffWhereItsLastRecordPutIt) {
  Yard y;
  Yard::Place(*y.own, {12, 0, 12});
  for (auto* p : y.enemies) Yard::Place(*p, {-12, 0, 14});
  ClientThrownCharges charges;
  const uint64_t id = PackedIdUtil::Compose(ClientThrownCharges::kStickingKind, 1, 0, 7710);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  kestrel::testing::LogCapture log;
  charges.Reported(Record(PackedIdUtil::Compose(35, 1, 0, 9), {1, 1, 1}));  // another kind's pose
  EXPECT_FALSE(charges.HasChargeOut());
  charges.Reported(Record(id, {0, 1.4f, 5}));
  charges.Reported(Record(id, {0, 0.2f, 7}));
  charges.Reported(Record(id, {nan, 0, 7}));
  ASSERT_TRUE(charges.HasChargeOut());
  EXPECT_EQ(log.Count(engine::LogType::Warning, "at no place"), 1u) << log.Dump();
  net::BattleMessage31 trigger;
  trigger.Data.Field1 = 15;
  charges.Triggered(trigger, y.players, 10.0);
  const std::vector<Point3> blasts = charges.TakeBlasts();
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_EQ(blasts[0].y, 0.2f);
  EXPECT_EQ(blasts[0].z, 7.0f);
  charges.Reported(Record(id, {0, 0, 9}));  // a late pose of the charge gone off
  const PeerPlayers::Messages released = charges.Step(10.0 + ClientThrownCharges::kReleaseAfter);
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0]->Id(), net::BattleMessage368::MessageId);
  const ClientThrownCharges::Counts& c = charges.GetCounts();
  EXPECT_EQ(c.thrown, 1);
  EXPECT_EQ(c.sticking, 1);
  EXPECT_EQ(c.stickingPoses, 1);
  EXPECT_EQ(c.wentOff, 1);
  EXPECT_EQ(c.released, 1);
}

}  // namespace
}  // namespace kestrel::peers
