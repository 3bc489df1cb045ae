// The level's destructible objects under battle messages: hits on a wall's
// blocks and a piece wall's pieces and their undo over a replay, and the
// camera prop's breaks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/routing/BattleRouter.h"
#include "battle/routing/DirectHandlers.h"
#include "core/BattleSessionInfo.h"
#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "support/LogCapture.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "world/level/BreakableSceneObject.h"
#include "world/level/PieceWall.h"
#include "world/objects/DestructibleProp.h"
#include "world/walls/WallsFixture.h"
#include "RelayAgents.h"

namespace kestrel::world::testing {
namespace {

// Runs hit, break, use and state-list messages through a real BattleClient against destructible
// level objects. The fixture installs the routes, gives the client the session and sets the live
// time to 10, which is where a test's first messages land. The replay tests then follow one path:
// LiveAt(11) moves past the message, Rewind(9) goes back before it and must undo its effect, and
// PlayTo must bring the effect about again. Hit, Break and Camera build the messages and the prop
// that several tests share.
class PieceHitsTest : public WallsTest {
 protected:
  PieceHitsTest() {
    battle::routing::BattleRouter::Install(client);
    client.SetSession(&Session());
    LiveAt(10);
  }
  ~PieceHitsTest() override {
    // Detaches the session before its timeline is cleared, so the client, destroyed after this
    // body, no longer points to it.
    client.SetSession(nullptr);
    Session().ClearTimeline();
  }
  // The indices are candidates, not a list of blocks to break: the point decides which one of them
  // falls.
  void Hit(uint32_t wall, engine::Vector3 point, std::vector<uint32_t> pieces) {
    auto m = std::make_unique<net::BattleMessage43>();
    m->Data.Field1.value = wall;
    m->Data.Field3.X.value = point.x, m->Data.Field3.Y.value = point.y, m->Data.Field3.Z.value = point.z;
    for (uint32_t p : pieces) m->Data.Field4.Add(net::NetVarUInt(p));
    client.Dispatch(std::move(m));
  }
  engine::Ref<DestructibleProp> Camera(int id) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("camera" + std::to_string(id));
    objects_.push_back(go);
    // The component is added while the object is inactive, so the id is already set when
    // activation wakes it. Activated first, the prop would start up without its id, and tests look
    // it up by that id.
    go->SetActive(false);
    engine::Ref<DestructibleProp> camera = go->AddComponent<DestructibleProp>();
    camera->SetId(id);
    go->SetActive(true);
    Frame();
    return camera;
  }
  void Break(uint32_t id, uint8_t player, int32_t reason) {
    auto m = std::make_unique<net::BattleMessage103>();
    m->Data.Field1.value = id;
    m->Data.Field2.value = player;
    m->Data.Field3 = reason;
    client.Dispatch(std::move(m));
  }
  // Declared before the client, which takes its address: members are built in this order and
  // destroyed in reverse, so the info outlives its user.
  BattleSessionInfo info;
  battle::BattleClient client{nullptr, &info};
};

TEST_F(PieceHitsTest, TheListedBlockNearestTheHitBreaksAndAReplayPutsTheBlocksBackFirst) {
  auto wall = Wall(Asset(4), 17);
  // The centre of block 2 serves as the hit point, so of the candidates 0, 2 and 3 the second is
  // nearest. Block 1 is not a candidate at all.
  const engine::Vector3 nearTwo = wall->GetColliders()[2]->bounds().center;
  Hit(17, nearTwo, {0, 2, 3});
  EXPECT_EQ(Standing(*wall), (std::vector<bool>{true, true, false, true})) << "the first index only starts the search";

  LiveAt(11);
  wall->BreakBlock(0);  // broken since, by another hit
  Rewind(9);
  EXPECT_EQ(Standing(*wall), (std::vector<bool>{true, true, true, true})) << "every listed block put back";
  PlayTo(11);
  // Block 0 stands this time: it was broken by a direct call and not by a message, so the replay
  // has nothing that breaks it again.
  EXPECT_EQ(Standing(*wall), (std::vector<bool>{true, true, false, true}));
}

TEST_F(PieceHitsTest, PieceIdsOfSeveralObjectsHitEachObjectAndAReplayPutsThemBack) {
  auto first = Wall(Asset(3), 17);
  auto second = Wall(Asset(3), 18);
  // Packs an id from the kind, the object's scene id and the block index; the last component is
  // unused here and stays 0.
  auto piece = [](uint32_t kind, uint32_t wall, uint32_t index) {
    return net::NetU64(PackedIdUtil::Compose(kind, wall, index, 0));
  };
  auto m = std::make_unique<net::BattleMessage72>();
  const engine::Vector3 nearOne = first->GetColliders()[1]->bounds().center;
  m->Data.Field2.X.value = nearOne.x, m->Data.Field2.Y.value = nearOne.y, m->Data.Field2.Z.value = nearOne.z;
  // Another kind between the pieces is passed over.
  m->Data.Field3 = net::NetArray<net::NetU64>(std::vector<net::NetU64>{piece(4, 17, 1), piece(9, 17, 2),
                                                                       piece(4, 18, 0), piece(4, 17, 2)});
  client.Dispatch(std::move(m));
  // The ids are sorted by object before the nearest is chosen. Object 17 has candidates 1 and 2,
  // and the point at the centre of block 1 picks 1; object 18 has only 0, which falls wherever the
  // point is. One choice over the whole message would leave one of the walls intact.
  EXPECT_EQ(Standing(*first), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(Standing(*second), (std::vector<bool>{false, true, true})) << "its only piece, nearest or not";

  LiveAt(11);
  Rewind(9);
  // One message changed two objects, so its undo has to reach both of them.
  EXPECT_EQ(Standing(*first), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(Standing(*second), (std::vector<bool>{true, true, true}));
  PlayTo(11);
  EXPECT_EQ(Standing(*first), (std::vector<bool>{true, false, true}));
}

TEST_F(PieceHitsTest, AHitOnABreakableObjectsIdBreaksItOnceAndAReplayRestoresIt) {
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("vase");
  objects_.push_back(go);
  // Inactive until the id is set, for the same reason as in Camera.
  go->SetActive(false);
  engine::Ref<BreakableSceneObject> vase = go->AddComponent<BreakableSceneObject>();
  vase->SetId(21);
  go->SetActive(true);
  Frame();
  auto m = std::make_unique<net::BattleMessage72>();
  // Stops the test before the next line reads an empty optional.
  ASSERT_TRUE(vase->GetPackedId().has_value()) << "a breakable object answers its own id";
  const net::NetU64 id(vase->GetPackedId()->value);
  m->Data.Field3 = net::NetArray<net::NetU64>(std::vector<net::NetU64>{id, id});  // named twice, broken once
  client.Dispatch(std::move(m));
  // This kind of object breaks by being deactivated as a whole, so its active flag is what the
  // test follows.
  EXPECT_FALSE(go->activeSelf());

  LiveAt(11);
  Rewind(9);
  EXPECT_TRUE(go->activeSelf()) << "the hidden object is still found for the undo";
  PlayTo(11);
  EXPECT_FALSE(go->activeSelf());
}

// A piece wall's pieces are named by kind-5 ids: the wall's scene id, the row index (the row number + 1)
// and the position in the row. The ids break their rows' pieces, and only those (no gap is filled); a
// replay shows them again first and breaks them again as it plays.
TEST_F(PieceHitsTest, PieceIdsOfAPieceWallBreakTheirRowsPiecesAndAReplayShowsThemFirst) {
  engine::Ref<engine::GameObject> site = engine::GameObject::Create("site");
  objects_.push_back(site);
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("partition");
  go->transform()->SetParent(site->transform());
  go->AddComponent<engine::MeshRenderer>();
  go->AddComponent<render::CombinedMeshGroup>();
  // The wall, too, gets its id before it wakes, so that it can be found as scene prop 40.
  go->SetActive(false);
  engine::Ref<PieceWall> wall = go->AddComponent<PieceWall>();
  wall->SetId(40);
  go->SetActive(true);
  std::vector<std::vector<engine::Ref<WallPiece>>> rows(2);
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) {
      engine::Ref<engine::GameObject> p = engine::GameObject::Create("part_" + std::to_string(r) + "_" + std::to_string(c));
      p->transform()->SetParent(go->transform());
      rows[r].push_back(p->AddComponent<WallPiece>());
    }
    // Runs only after the inner loop has filled the row: a PieceRow built earlier would list just
    // the pieces made so far. Each piece gets its own PieceRow with the same wall and the same
    // pieces.
    for (auto& p : rows[r]) p->row = std::make_shared<PieceRow>(PieceRow{wall, rows[r]});
  }
  Frame();
  ASSERT_EQ(Context().GetSceneProp<PieceWall>(40), wall.get());
  // A piece counts as standing only if it is both marked present and active, so a break or an undo
  // that changed just one of the two would be noticed.
  auto standing = [&](int r) {
    std::vector<bool> out;
    for (const auto& p : rows[r]) out.push_back(p->present && p->gameObject()->activeSelf());
    return out;
  };
  // Rows count from 1 in the id and columns from 0: piece(5, 40, 1, 2) is rows[0][2], and piece(5,
  // 40, 2, 1) is rows[1][1].
  auto piece = [](uint32_t kind, uint32_t owner, uint32_t row, uint32_t column) {
    return net::NetU64(PackedIdUtil::Compose(kind, owner, row, column));
  };
  auto m = std::make_unique<net::BattleMessage72>();
  // Row index 1 is the first row; a kind-4 id of the same owner names a destructible object's block instead.
  m->Data.Field3 = net::NetArray<net::NetU64>(
      std::vector<net::NetU64>{piece(5, 40, 1, 0), piece(5, 40, 2, 1), piece(5, 40, 1, 2), piece(9, 40, 1, 1)});
  client.Dispatch(std::move(m));
  // The kind-9 id names row 1, column 1, which is this middle piece; it still stands because ids
  // of that kind are passed over.
  EXPECT_EQ(standing(0), (std::vector<bool>{false, true, false})) << "the piece between stays";
  EXPECT_EQ(standing(1), (std::vector<bool>{true, false, true}));

  LiveAt(11);
  Rewind(9);
  EXPECT_EQ(standing(0), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(standing(1), (std::vector<bool>{true, true, true}));
  PlayTo(11);
  EXPECT_EQ(standing(0), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(standing(1), (std::vector<bool>{true, false, true}));

  // Moves past the replayed stretch, so the next message arrives as a new live one.
  LiveAt(12);
  kestrel::testing::LogCapture log;
  auto missing = std::make_unique<net::BattleMessage72>();
  // The first id names a wall that does not exist, the second a real wall and row whose columns
  // run only from 0 to 2.
  missing->Data.Field3 = net::NetArray<net::NetU64>(std::vector<net::NetU64>{piece(5, 41, 1, 0), piece(5, 40, 1, 7)});
  client.Dispatch(std::move(missing));
  EXPECT_TRUE(log.Contains("no piece wall 41")) << log.Dump();
  EXPECT_TRUE(log.Contains("column 7 is outside row 1")) << log.Dump();
  EXPECT_EQ(standing(0), (std::vector<bool>{false, true, false})) << "nothing else changed";
}

TEST_F(PieceHitsTest, AMissingWallOrAnIndexOutsideItsBlocksIsLogged) {
  auto wall = Wall(Asset(2), 17);
  kestrel::testing::LogCapture log;
  Hit(99, {}, {0});
  EXPECT_TRUE(log.Contains("no destructible object 99")) << log.Dump();
  // The search starts from the first index, so a bad one there ends the hit: block 0 is a valid
  // candidate and still stands below.
  Hit(17, {}, {5, 0});
  EXPECT_TRUE(log.Contains("piece 5 is outside the pieces of destructible object 17")) << log.Dump();
  // With no candidates there is nothing to search, and the hit breaks no block.
  Hit(17, {}, {});
  EXPECT_EQ(Standing(*wall), (std::vector<bool>{true, true})) << "nothing broke";

  // Called directly, without a message, to reach the case of an object that is not there.
  battle::routing::DirectHandlers::CountPieces(&Context(), 99, {0});  // no wall: nothing
  wall->gameObject()->SetActive(false);
  // Breaking the block first turns its collider off, so a call that acted on the inactive wall
  // would show by turning it on again.
  wall->BreakBlock(1);
  battle::routing::DirectHandlers::CountPieces(&Context(), 17, {1});
  EXPECT_FALSE(wall->GetColliders()[1]->enabled()) << "an inactive wall is left alone";
}

TEST_F(PieceHitsTest, APropBreaksOnceAndAReplayBreaksItAgain) {
  auto camera = Camera(30);
  ASSERT_EQ(Context().GetSceneProp<DestructibleProp>(30), camera.get());
  std::vector<uint64_t> destroyed;
  // Folds kind and id into one number: 1030 is kind 1 and id 30.
  Context().ObjectDestroyed.Add([&](int32_t kind, ecs::PackedId id) { destroyed.push_back(kind * 1000 + id.value); });
  camera->EnterUseState(true);
  ASSERT_TRUE(camera->IsInUseState());
  // The prop is in use at this moment, so the break has to end the use as well as destroy it.
  Break(30, 0, 29);
  EXPECT_TRUE(camera->IsDestroyed());
  EXPECT_FALSE(camera->IsInUseState()) << "out of its use before it broke";
  EXPECT_EQ(destroyed, std::vector<uint64_t>{1030});

  kestrel::testing::LogCapture log;
  LiveAt(11);
  // This second break lies at 11, one second after the first, and is refused because the prop is
  // already broken.
  Break(30, 0, 2);
  Break(31, 0, 2);
  EXPECT_TRUE(log.Contains("destructible prop 30 is broken already")) << log.Dump();
  EXPECT_TRUE(log.Contains("destructible prop 31 is not there")) << log.Dump();

  // The log still holds the refusal from above, and the last check requires that the replay adds
  // no such line.
  log.Clear();
  Rewind(9);
  EXPECT_FALSE(camera->IsDestroyed()) << "marked whole for the replay";
  // Stops between the break at 10 and the refused one at 11, so only the first is played again.
  PlayTo(10.5f);
  EXPECT_TRUE(camera->IsDestroyed());
  // One event came from the live break and one from the replay; neither the refused breaks nor the
  // rewind raised any.
  EXPECT_EQ(destroyed.size(), 2u) << "the replayed break ran";
  EXPECT_FALSE(log.Contains("broken already")) << log.Dump();
}

// Another player's use of a camera, as the server tells it (107, then its looks, 109): the camera
// takes the player's character as its user and shows its indicator, turns to the relayed look
// within its limits, and lets the user go when the use ends.
TEST_F(PieceHitsTest, AnotherPlayersUseOfACameraShowsItsIndicatorAndItsLookFollowsTheServer) {
  battle::testing::RecordingCharacter user(7, 2);
  battle::testing::RecordingRemoteAgent agent(&user);
  // The context keeps a raw pointer to this local agent, so the entry is erased at the end of the
  // test.
  Context().GetPlayers()[7] = &agent;
  auto camera = Camera(30);
  camera->yawLimit = 50;
  camera->pitchLimit = 25;
  engine::Ref<engine::GameObject> indicator = engine::GameObject::Create("indicator");
  objects_.push_back(indicator);
  camera->indicator = indicator;
  // The use and look counts are static and shared by all cameras, so what earlier tests left in
  // them is cleared first.
  DestructibleProp::ResetUseCounts();
  // State 1 begins a use and state 3 ends it.
  auto interact = [&](uint8_t state) {
    auto m = std::make_unique<net::BattleMessage107>();
    m->Data.Field1 = 7;
    m->Data.Field2 = 30;
    m->Data.Field3 = net::NetEnum<net::NetU8, net::BattleMessage107Enum>(state);
    client.Dispatch(std::move(m));
  };
  auto look = [&](float yaw, float pitch) {
    auto m = std::make_unique<net::BattleMessage109>();
    m->Data.Field1 = 7;
    m->Data.Field2 = 30;
    // The message carries pitch before yaw, the reverse of this helper's parameters; swapped, the
    // two would be held to each other's limits.
    m->Data.Field3 = net::NetF32(pitch);
    m->Data.Field4 = net::NetF32(yaw);
    client.Dispatch(std::move(m));
  };

  kestrel::testing::LogCapture log;
  interact(1);
  EXPECT_EQ(camera->GetUser(), static_cast<const void*>(&user));
  EXPECT_TRUE(indicator->activeSelf()) << "in use by another player";
  EXPECT_EQ(DestructibleProp::UsesBegun(), 1);
  look(20, -5);
  look(70, -40);
  // Twenty frames of 0.05 give the camera one second to turn. The later look replaces the earlier
  // one, and its 70 and -40 are cut to 50 and -25.
  for (int i = 0; i < 20; ++i) Frame(0.05);
  EXPECT_FLOAT_EQ(camera->GetYaw(), 50) << "the relayed look, held to the camera's limits";
  EXPECT_FLOAT_EQ(camera->GetPitch(), -25);
  // Both looks are counted, although no frame ran between them.
  EXPECT_EQ(DestructibleProp::LooksReceived(), 2);
  interact(3);
  EXPECT_EQ(camera->GetUser(), nullptr);
  EXPECT_FALSE(indicator->activeSelf()) << "the use ended";
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  Context().GetPlayers().erase(7);
}

TEST_F(PieceHitsTest, AListOfPropBreaksBreaksEachPropOnce) {
  auto camera = Camera(30);
  auto list = std::make_unique<net::BattleMessage1111>();
  list->Data.Field1.Add(net::NetU32(30));
  // The prop is named a second time, and the 31 after it names no prop.
  list->Data.Field1.Add(net::NetU32(30));
  list->Data.Field1.Add(net::NetU32(31));
  kestrel::testing::LogCapture log;
  client.Dispatch(std::move(list));
  EXPECT_TRUE(camera->IsDestroyed());
  // The broken flag alone could not tell one break from two, so the logged effects are counted.
  EXPECT_EQ(log.Count("destruction effects"), 1u) << "one break: " << log.Dump();
}

TEST_F(PieceHitsTest, AnObjectStateListBreaksTheListedBlocksAndAnEmptyListMakesTheWallWhole) {
  auto wall = Wall(Asset(4), 17);
  auto hidden = Wall(Asset(2), 18);
  hidden->gameObject()->SetActive(false);
  // Each pair is an object's id and the indices of its broken blocks.
  auto states = [](std::vector<std::pair<uint32_t, std::vector<uint16_t>>> entries) {
    auto m = std::make_unique<net::BattleMessage1101>();
    for (const auto& [id, values] : entries) {
      net::BattleMessage1101Data entry;
      entry.Field1.value = id;
      for (uint16_t v : values) entry.Field2.Add(net::NetU16(v));
      m->Data.Field1.Add(entry);
    }
    return m;
  };
  EXPECT_FALSE(Session().HasPendingObjectState());
  kestrel::testing::LogCapture log;
  // The unknown object and the inactive one come before wall 17, so neither may stop the rest of
  // the list.
  client.Dispatch(states({{99, {1}}, {18, {0}}, {17, {1, 3}}}));
  EXPECT_TRUE(Session().HasPendingObjectState());
  EXPECT_EQ(Standing(*wall), (std::vector<bool>{true, false, true, false})) << "an unknown id is skipped";
  EXPECT_EQ(Standing(*hidden), (std::vector<bool>{true, true})) << "an inactive wall is left alone";
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();

  // The wall has blocks 0 to 3, so 9 is out of range.
  client.Dispatch(states({{17, {9}}}));
  EXPECT_TRUE(log.Contains("block 9 ignored")) << log.Dump();
  client.Dispatch(states({{17, {}}}));
  // A listed object's values are its full set of broken blocks, not an addition to it: with none
  // given, blocks 1 and 3 are put back.
  EXPECT_EQ(Standing(*wall), (std::vector<bool>{true, true, true, true}));
}

}  // namespace
}  // namespace kestrel::world::testing
