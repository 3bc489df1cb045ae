// The map's breakable parts on the battle peer (the wall segments' blocks read
// from their fracture prefabs, the camera prop, what a client's shot breaks)
// and the peer's rope climber on the sample map's east wall.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/ClientThrownCharges.h"
#include "peers/LevelHits.h"
#include "peers/MapWalls.h"
#include "peers/PeerRope.h"
#include "peers/PeerTraversal.h"
#include "support/TempDir.h"

namespace kestrel::peers {
namespace {

std::string DepotScene() { return (kestrel::testing::SourceDir() / "data/bundles/maps/Maps/depot/depot.scene").string(); }
std::string Resources() { return (kestrel::testing::SourceDir() / "data/Resources").string(); }

// Where the road's client shoots from, north-east of the warehouse, towards the yard wall beyond the north end
// of the players' ground.
constexpr Point3 kShooter{6.4f, 1.53f, 8.3f};
Point3 Towards(const Point3& to) { return {to.x - kShooter.x, to.y - kShooter.y, to.z - kShooter.z}; }

TEST(LevelParts, TheYardWallsSegmentsAreReadWithTheirBlocksAndAShotBreaksWhatItMeetsFirst) {
  std::string error;
  MapWalls walls = MapWalls::FromSceneFile(DepotScene(), error, Resources());
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(walls.Segments().size(), 6u);
  const MapWalls::Segment& third = walls.Segments()[2];
  EXPECT_EQ(third.id, 523);
  ASSERT_EQ(third.blocks.size(), 1u) << "the yard wall's fracture prefab lists one block a segment";
  // The segments run west to east, one metre each, up from the ground, each as thick as the asset says.
  EXPECT_NEAR(third.blocks[0].min.x, 4.5f, 1e-3f);
  EXPECT_NEAR(third.blocks[0].max.x, 5.5f, 1e-3f);
  EXPECT_NEAR(walls.Segments()[3].blocks[0].min.x, 5.5f, 1e-3f);
  EXPECT_NEAR(third.blocks[0].min.y, 0.0f, 1e-3f);
  EXPECT_NEAR(third.blocks[0].max.y, 3.0f, 1e-3f);
  EXPECT_NEAR(third.blocks[0].min.z, 18.9f, 1e-3f);
  EXPECT_NEAR(third.blocks[0].max.z, 19.1f, 1e-3f);
  ASSERT_EQ(walls.Props().size(), 3u) << "the cameras behind the middle segments";
  EXPECT_EQ(walls.Props()[0].id, 901);

  LevelHits hits;
  // The first shot breaks the segment it meets; the second goes through the gap to the camera behind;
  // the third meets the broken camera, now only a wall.
  const Point3 block0{5.0f, 1.2f, 19.0f};
  auto first = hits.Shot(walls, 1, kShooter, Towards(block0), 80);
  ASSERT_EQ(first.size(), 1u);
  const auto* hit = dynamic_cast<const net::BattleMessage43*>(first[0].get());
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->Data.Field1.value, 523u);
  ASSERT_EQ(hit->Data.Field4.GetCount(), 1u);
  EXPECT_EQ(hit->Data.Field4.Items()[0].value, 0u);
  EXPECT_NEAR(hit->Data.Field3.Z.value, 18.9f, 0.01f) << "at the block's face";
  EXPECT_EQ(hits.GetCounts().segmentsBroken, 1);
  EXPECT_TRUE(walls.Blocks(kShooter, {6.0f, 1.2f, 19.05f})) << "the next segment still stands";

  auto second = hits.Shot(walls, 1, kShooter, Towards(block0), 80);
  ASSERT_EQ(second.size(), 1u);
  const auto* broken = dynamic_cast<const net::BattleMessage103*>(second[0].get());
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->Data.Field1.value, 901u);
  EXPECT_EQ(broken->Data.Field2.value, 1) << "the client's player broke it";
  EXPECT_EQ(static_cast<int>(broken->Data.Field3), LevelHits::kShotReason);
  EXPECT_TRUE(hits.Shot(walls, 1, kShooter, Towards(block0), 80).empty()) << "a broken camera is only a wall";

  auto last = hits.Shot(walls, 1, kShooter, Towards({6.0f, 1.2f, 19.0f}), 80);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(dynamic_cast<const net::BattleMessage43*>(last[0].get())->Data.Field1.value, 524u);
  EXPECT_EQ(hits.GetCounts().blockHits, 2);
  EXPECT_EQ(hits.GetCounts().segmentsBroken, 2);
  EXPECT_EQ(hits.GetCounts().propsBroken, 1);
  EXPECT_TRUE(hits.Shot(walls, 1, kShooter, Towards(block0), 2).empty()) << "out of range";
  EXPECT_TRUE(hits.Shot(walls, 1, kShooter, {0, 0, 0}, 80).empty()) << "no direction";
}

// A blast in front of the yard wall: the blocks within its reach break, one piece hit a segment.
TEST(LevelParts, ABlastBreaksTheStandingBlocksInItsReachThatNoPlainWallShelters) {
  std::string error;
  MapWalls walls = MapWalls::FromSceneFile(DepotScene(), error, Resources());
  ASSERT_TRUE(error.empty()) << error;
  LevelHits hits;
  // 0.8 m south of segment 523's face, 0.94 m from its two neighbours', 1.7 m from the next ones'.
  const Point3 centre{5.0f, 1.2f, 18.1f};
  EXPECT_TRUE(hits.Blast(walls, centre, 0.5f).empty()) << "out of reach";
  auto near = hits.Blast(walls, centre, 0.85f);
  ASSERT_EQ(near.size(), 1u);
  const auto* hit = dynamic_cast<const net::BattleMessage43*>(near[0].get());
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->Data.Field1.value, 523u);
  EXPECT_NEAR(hit->Data.Field3.Z.value, 18.1f, 1e-3f) << "the blast's centre is the hit point";
  auto wider = hits.Blast(walls, centre, 1.0f);
  ASSERT_EQ(wider.size(), 2u) << "the broken one is not broken again";
  EXPECT_EQ(dynamic_cast<const net::BattleMessage43*>(wider[0].get())->Data.Field1.value, 522u);
  EXPECT_EQ(dynamic_cast<const net::BattleMessage43*>(wider[1].get())->Data.Field1.value, 524u);
  EXPECT_EQ(hits.GetCounts().blastBlocks, 3);
  EXPECT_EQ(hits.GetCounts().segmentsBroken, 3);
  EXPECT_EQ(hits.GetCounts().blockHits, 0) << "shots and blasts are counted apart";
  EXPECT_TRUE(hits.Blast(walls, {NAN, 1, 1}, 5).empty());

  // Two blocks of one segment in reach go in one message; a plain wall shelters the third segment,
  // a standing block before another does not.
  auto box = [](float x0, float x1, float z0, float z1) { return MapWalls::Box{{x0, 0, z0}, {x1, 3, z1}, ""}; };
  MapWalls::Segment two{7, {box(0, 1, 2, 2.2f), box(1, 2, 2, 2.2f)}, {true, true}};
  MapWalls::Segment behind{8, {box(0, 2, 2.5f, 2.7f)}, {true}};
  MapWalls::Segment sheltered{9, {box(-3, -2, 0, 0.2f)}, {true}};
  MapWalls small({box(-1.6f, -1.4f, -1, 1)}, {}, {two, behind, sheltered});
  LevelHits blast;
  auto out = blast.Blast(small, {1, 1, 0}, 3.5f);
  ASSERT_EQ(out.size(), 2u);
  const auto* first = dynamic_cast<const net::BattleMessage43*>(out[0].get());
  EXPECT_EQ(first->Data.Field1.value, 7u);
  ASSERT_EQ(first->Data.Field4.GetCount(), 2u);
  EXPECT_EQ(first->Data.Field4.Items()[1].value, 1u);
  EXPECT_EQ(dynamic_cast<const net::BattleMessage43*>(out[1].get())->Data.Field1.value, 8u);
  EXPECT_TRUE(small.Segments()[2].standing[0]);
  EXPECT_EQ(blast.GetCounts().blastSheltered, 1);
}

// The client's thrown charge, set off by its trigger where it left the hand: thrown a few metres in front of
// the yard wall its blast breaks the segments in its reach; thrown from the warehouse's north door, none.
TEST(LevelParts, AThrownChargesBlastBreaksTheYardWallsBlocksInItsReachOnly) {
  std::string error;
  MapWalls walls = MapWalls::FromSceneFile(DepotScene(), error, Resources());
  ASSERT_TRUE(error.empty()) << error;
  PeerPlayers players{7, 2, 1, 1001};
  players.SetWalls(&walls);
  LevelHits hits;
  const auto setOff = [&](ClientThrownCharges& charges, const Point3& from, uint32_t serial) {
    net::BattleMessage200 launch;
    launch.Data.ObjectId = PackedIdUtil::Compose(ClientThrownCharges::kObjectKind, 1, serial, 14);
    launch.Data.Field3.Field1.X = from.x;
    launch.Data.Field3.Field1.Y = from.y;
    launch.Data.Field3.Field1.Z = from.z;
    charges.Launched(launch);
    net::BattleMessage31 trigger;
    trigger.Data.Field1 = 15;
    charges.Triggered(trigger, players, 10.0);
    PeerPlayers::Messages out;
    for (const Point3& centre : charges.TakeBlasts())
      for (auto& m : hits.Blast(walls, centre, ClientThrownCharges::kBlastReach)) out.push_back(std::move(m));
    return out;
  };
  ClientThrownCharges atTheDoor;
  EXPECT_TRUE(setOff(atTheDoor, {0, 1.4f, 5.5f}, 1).empty()) << "13 m from the wall";
  ClientThrownCharges nearTheWall;
  const PeerPlayers::Messages out = setOff(nearTheWall, {4.5f, 1.4f, 15.8f}, 2);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(dynamic_cast<const net::BattleMessage43*>(out[0].get())->Data.Field1.value, 521u);
  EXPECT_EQ(hits.GetCounts().blastBlocks, static_cast<int>(out.size()));
  EXPECT_FALSE(walls.Segments()[0].standing[0]) << "the nearest segment is broken";
}

TEST(LevelParts, ASegmentWhoseAssetCannotBeReadSafelyIsLeftOutAndNamedAndTheRestOfTheMapKept) {
  kestrel::testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "walls");
  std::ofstream(dir.path() / "walls" / "Good.asset") << R"({"fields": {"FracturePrefab": "walls/GoodFracture"}})";
  std::ofstream(dir.path() / "walls" / "GoodFracture.prefab")
      << R"({"root": {"name": "F", "layer": 14, "components": [{"type": "WallColliderSet", "fields": {"Colliders": ["B"]}}],
             "children": [{"name": "B", "layer": 14, "components": [{"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]}]}})";
  std::ofstream(dir.path() / "walls" / "NoBlock.asset") << R"({"fields": {"FracturePrefab": "walls/NoBlockFracture"}})";
  std::ofstream(dir.path() / "walls" / "NoBlockFracture.prefab")
      << R"({"root": {"name": "F", "components": [{"type": "WallColliderSet", "fields": {"Colliders": ["Missing"]}}]}})";
  std::ofstream(dir.path() / "walls" / "Escapes.asset") << R"({"fields": {"FracturePrefab": "../../etc/passwd"}})";
  const std::string scene = (dir.path() / "walls.scene").string();
  auto segment = [](int id, const char* asset) {
    return std::string(R"({"name": "S", "components": [{"type": "WallSegment", "fields": {"Id": )") +
           std::to_string(id) + R"(, "Asset": ")" + asset + R"("}}]})";
  };
  std::ofstream(scene) << R"({"objects": [)" << segment(1, "walls/Good") << "," << segment(2, "../walls/Good") << ","
                       << segment(3, "walls/Absent") << "," << segment(4, "walls/NoBlock") << ","
                       << segment(5, "walls/Escapes") << ","
                       << R"({"name": "Fence", "layer": 14, "components": [{"type": "BoxCollider"}]}]})";
  std::string error;
  const MapWalls walls = MapWalls::FromSceneFile(scene, error, dir.path().string());
  EXPECT_EQ(walls.Boxes().size(), 1u) << "the map's own walls stay";
  ASSERT_EQ(walls.Segments().size(), 1u);
  EXPECT_EQ(walls.Segments()[0].id, 1);
  for (const char* named : {"segment 2", "segment 3", "segment 4", "segment 5"})
    EXPECT_NE(error.find(named), std::string::npos) << named << " in: " << error;
  EXPECT_EQ(error.find("segment 1:"), std::string::npos);

  // Without the resources folder the segments are not looked at at all.
  std::string plain;
  EXPECT_TRUE(MapWalls::FromSceneFile(scene, plain).Segments().empty());
  EXPECT_TRUE(plain.empty()) << plain;
  std::ofstream(scene, std::ios::trunc) << R"({"objects": [{"components": [{"type": "WallSegment", "fields": {"Id": 1}}]}]})";
  EXPECT_TRUE(MapWalls::FromSceneFile(scene, error, dir.path().string()).Empty());
  EXPECT_NE(error.find("without its id or asset"), std::string::npos) << error;
}

// The climber's steps against the real players and the sample map's walls: round the corner,
// to the foot, then the throw, the grab and the climb out, each relayed once in that order.
TEST(PeerRope, AMateOfTheClientWalksToTheEastWallThenItsThrowGrabAndClimbOutGoOutInOrderWhileItIsHeld) {
  std::string error;
  const MapWalls walls = MapWalls::FromSceneFile(DepotScene(), error, Resources());
  ASSERT_TRUE(error.empty()) << error;
  PeerPlayers players(1, 2, 1, 1001);
  players.SetWalls(&walls);
  players.Respawn(0);
  PeerRope rope;
  rope.Plan(0);
  struct Relay {
    uint32_t id;
    double at;
  };
  std::vector<Relay> relays;
  std::vector<const net::IBattleMessage*> kept;
  PeerPlayers::Messages all;
  int reportsWhileHeld = 0;
  const double dt = 0.05;
  for (double now = 0; now < 25; now += dt) {
    PeerPlayers::Messages step = players.Step(now, dt, false);
    const PeerPlayers::Player* climber = rope.Climber() ? players.Find(rope.Climber()) : nullptr;
    for (const auto& m : step) {
      const auto* moved = dynamic_cast<const net::BattleMessage16*>(m.get());
      if (climber && climber->held && moved && moved->Data.PlayerId.value == climber->seat) ++reportsWhileHeld;
    }
    for (const auto& m : rope.Step(now, players)) {
      relays.push_back({m->Id(), now});
      all.push_back(m);
    }
  }
  ASSERT_EQ(relays.size(), 3u) << "given up " << rope.GetCounts().givenUp;
  EXPECT_EQ(relays[0].id, net::BattleMessage10::MessageId);
  EXPECT_EQ(relays[1].id, net::BattleMessage12::MessageId);
  EXPECT_EQ(relays[2].id, net::BattleMessage14::MessageId);
  EXPECT_NEAR(relays[1].at - relays[0].at, PeerRope::kThrowSeconds, 2 * dt);
  EXPECT_NEAR(relays[2].at - relays[1].at, PeerRope::kClimbSeconds, 2 * dt);
  const PeerPlayers::Player* climber = players.Find(rope.Climber());
  ASSERT_NE(climber, nullptr);
  EXPECT_TRUE(climber->simulated);
  EXPECT_EQ(climber->side, 1) << "a mate of the client's player";
  EXPECT_TRUE(climber->held);
  EXPECT_EQ(reportsWhileHeld, 0) << "on the rope and on the roof it reports nothing";
  EXPECT_NEAR(climber->position.y, PeerRope::kRoof.y, 1e-4f);
  const auto& thrown = static_cast<const net::BattleMessage10&>(*all[0]);
  EXPECT_EQ(thrown.Data.PlayerId.value, climber->seat);
  EXPECT_EQ(thrown.Data.Field1.value, PeerRope::kRopeArea);
  EXPECT_EQ(thrown.Data.Field4.Field5.value, PeerRope::kGroundThrow);
  EXPECT_NEAR(thrown.Data.Field4.Field4.value, PeerRope::kFacing, 1e-4f) << "the yaw after the height";
  EXPECT_EQ(static_cast<const net::BattleMessage12&>(*all[1]).Data.Field2.Field1, PeerRope::kGrabFromGround);
  EXPECT_EQ(static_cast<const net::BattleMessage14&>(*all[2]).Data.Field3.Field1, PeerRope::kClimbOut);
  EXPECT_EQ(rope.GetCounts().climbsOut, 1);

  // The next round places it again and lets it walk.
  players.Respawn(30);
  EXPECT_FALSE(players.Find(rope.Climber())->held);
}

TEST(PeerRope, AClimberThatFallsOnItsWayIsGivenUpAndNothingIsRelayed) {
  PeerPlayers players(1, 2, 1, 1001);
  players.Respawn(0);
  PeerRope rope;
  rope.Plan(0);
  EXPECT_TRUE(rope.Step(0.5, players).empty()) << "not yet set out";
  EXPECT_TRUE(rope.Step(PeerRope::kSetOutAfter, players).empty());
  ASSERT_NE(rope.Climber(), 0);
  players.Find(rope.Climber())->alive = false;
  EXPECT_TRUE(rope.Step(2, players).empty());
  EXPECT_EQ(rope.GetCounts().givenUp, 1);
  EXPECT_TRUE(rope.Step(30, players).empty()) << "once given up, done";
  EXPECT_EQ(rope.GetCounts().throws, 0);
}

// The dock climber the client's fire takes down on the anchor: the next opponent walks to the foot and
// climbs and leaps in its place; the last follower is the client's mate, and the act ends once it falls too.
TEST(PeerTraversal, AClimberThatFallsBeforeItsLeapIsFollowedByTheNextOpponent) {
  PeerPlayers players(1, 3, 1, 1001);
  players.Respawn(0);
  PeerTraversal traversal;
  traversal.Plan(0);
  std::vector<std::pair<uint8_t, uint32_t>> relays;  // seat, message id
  double now = 0;
  auto run = [&](PeerTraversal& t, double until, size_t count) {
    for (; now < until && relays.size() < count; now += 0.02) {
      players.Step(now, 0.02, false);
      for (const auto& m : t.Step(now, players)) relays.emplace_back(t.Climber(), m->Id());
    }
  };
  run(traversal, 30, 1);
  ASSERT_EQ(relays.size(), 1u);
  EXPECT_EQ(relays[0].second, net::BattleMessage116::MessageId);
  const uint8_t first = relays[0].first;
  players.Find(first)->alive = false;  // shot on the anchor
  run(traversal, now + 30, 4);
  ASSERT_EQ(relays.size(), 4u) << "given up " << traversal.GetCounts().givenUp;
  EXPECT_NE(relays[1].first, first);
  EXPECT_NE(players.Find(relays[1].first)->side, players.Find(1)->side) << "another of the client's opponents";
  EXPECT_EQ(relays[1].second, net::BattleMessage116::MessageId);
  EXPECT_EQ(relays[2].second, net::BattleMessage118::MessageId);
  EXPECT_EQ(relays[3].second, net::BattleMessage8::MessageId);
  EXPECT_EQ(traversal.GetCounts().givenUp, 1);
  EXPECT_EQ(traversal.GetCounts().leaps, 1);

}

// The dock climber sprints to the anchor's foot (reported so), so that its exit at the top comes early in
// the round, before the client's player reaches the yard's north side; once down it walks on at its pace.
TEST(PeerTraversal, TheClimberSprintsToTheAnchorAndWalksOnOnceDown) {
  PeerPlayers players(1, 3, 1, 1001);
  players.Respawn(0);
  PeerTraversal traversal;
  traversal.Plan(0);
  constexpr double kStep = 0.02;
  double exitAt = -1, landedAt = -1, now = 0;
  float distance = 0;
  std::vector<int> onTheWay, walkingOn;  // the climber's reported motion states
  for (; now < 20 && (landedAt < 0 || now < landedAt + 1); now += kStep) {
    for (const auto& m : players.Step(now, kStep, false)) {
      const auto* moved = dynamic_cast<const net::BattleMessage16*>(m.get());
      if (!moved || !traversal.Climber() || moved->Data.PlayerId.value != traversal.Climber()) continue;
      (landedAt >= 0 ? walkingOn : onTheWay).push_back(moved->Data.MotionState.value);
    }
    const bool choosing = traversal.Climber() == 0;
    for (const auto& m : traversal.Step(now, players)) {
      if (m->Id() == net::BattleMessage118::MessageId) exitAt = now;
      if (m->Id() == net::BattleMessage8::MessageId) landedAt = now + PeerTraversal::kLeapSeconds;
    }
    if (choosing && traversal.Climber())
      distance = GroundDistance(players.Find(traversal.Climber())->position, PeerTraversal::kFoot);
  }
  ASSERT_GT(exitAt, 0);
  ASSERT_GT(distance, 5.0f) << "a walk worth the sprint";
  EXPECT_LE(exitAt, PeerTraversal::kSetOutAfter + distance / PeerPlayers::kSprintSpeed +
                        PeerTraversal::kOnAnchorSeconds + 0.2);
  ASSERT_FALSE(onTheWay.empty());
  EXPECT_EQ(onTheWay.front(), 2) << "sprinting";
  ASSERT_FALSE(walkingOn.empty());
  EXPECT_NE(walkingOn.back(), 2) << "at its own pace again";
}

TEST(PeerTraversal, TheActEndsOnceItsLastFollowerFalls) {
  PeerPlayers players(1, 3, 1, 1001);
  players.Respawn(0);
  PeerTraversal traversal;
  traversal.Plan(0);
  int entered = 0;
  for (double now = 0; now < 60; now += 0.02) {
    players.Step(now, 0.02, false);
    for (const auto& m : traversal.Step(now, players)) {
      ASSERT_EQ(m->Id(), net::BattleMessage116::MessageId) << "no climber gets further";
      ++entered;
      players.Find(traversal.Climber())->alive = false;
    }
  }
  EXPECT_EQ(entered, 1 + PeerTraversal::kMostRetries);
  EXPECT_EQ(players.Find(traversal.Climber())->side, players.Find(1)->side) << "the last follower is the client's mate";
  EXPECT_EQ(traversal.GetCounts().givenUp, 1 + PeerTraversal::kMostRetries);
  EXPECT_EQ(traversal.GetCounts().leaps, 0);
}

}  // namespace
}  // namespace kestrel::peers
