// Destructible walls: breaking, repairing and standing lists, the first
// break's triggers and culled renderer, hit feedback by surface, stencil
// references, block ids in their number spaces, indices from messages
// outside the wall, and the refresh the wall job manager runs.

#include <gtest/gtest.h>

#include <cmath>

#include "battle/ObjectOwner.h"
#include "core/PackedIdUtil.h"
#include "engine/Resources.h"
#include "engine/physics/Physics.h"
#include "render/walls/WallAsset.h"
#include "support/TempDir.h"
#include "platform/SoundIds.h"
#include "platform/SoundStandIn.h"
#include "render/culling/VisibilityProbe.h"
#include "settings/SceneSettings.h"
#include "support/LogCapture.h"
#include "world/walls/WallSegment.h"
#include "world/walls/WallsFixture.h"

namespace kestrel::world::testing {
namespace {

using engine::Ref;
using engine::Vector3;

// Walls built by Wall(Asset(n)) are driven through their public calls, and Standing() turns the
// enabled flags of the block colliders into the list the tests compare. Asset() places block i at
// x = i, so indices, ids and world points can be worked out by hand. Wall() runs one Frame() after
// activating the object, so a wall has started before a test touches it. Block colliders change
// during the call itself, while the rebuilt mesh and a deferred Destroy need a further Frame().
class DestructibleWallTest : public WallsTest {};

TEST_F(DestructibleWallTest, TheFirstBreakTurnsOwnCollidersIntoTriggersAndSwitchesOffTheCulledRenderer) {
  auto wall = Wall(Asset(3), 17, /*culled=*/true);
  Ref<engine::BoxCollider> own = wall->GetComponent<engine::BoxCollider>();
  Ref<render::RayCulledRenderer> culled = wall->GetComponent<render::RayCulledRenderer>();
  ASSERT_EQ(wall->GetColliders().size(), 3u);
  EXPECT_EQ(wall->GetColliderSet()->GetOwner(), static_cast<render::IDestructibleWall*>(wall.get()));
  EXPECT_FALSE(own->isTrigger());
  // Hidden beforehand, so that the IsHidden() check after the break sees a real change and not the
  // initial state.
  culled->SetHidden(true);

  wall->BreakBlock(1);
  EXPECT_TRUE(wall->IsBroken());
  EXPECT_TRUE(own->isTrigger());
  EXPECT_FALSE(culled->enabled());
  EXPECT_FALSE(culled->IsHidden()) << "reset to shown before it goes off";
  EXPECT_EQ(Standing(*wall), (std::vector<bool>{true, false, true}));

  own->SetIsTrigger(false);  // only the first break touches the own colliders
  wall->BreakBlock(2);
  EXPECT_FALSE(own->isTrigger());
  EXPECT_EQ(Standing(*wall), (std::vector<bool>{true, false, false}));

  wall->RepairBlock(1);
  EXPECT_EQ(Standing(*wall), (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(wall->IsBroken()) << "a repair never makes the wall whole again";
}

// A wall's decal settings file: its materials and prefabs by path, each one that loads nothing refused with an
// error and left empty, the rest of the file kept.
TEST_F(DestructibleWallTest, ADecalSettingsFileLoadsItsMaterialsAndRefusesAPathThatLoadsNothing) {
  // The resource root is global state, so the old one is kept here and put back at the end.
  const std::string previous = engine::Resources::Root();
  kestrel::testing::TempDir dir;
  dir.Write("materials/hole.mat", R"({"shader": "Kestrel/WallDecal"})");
  // Three cases in one file: HoleMaterial names the material written above, BackHoleMaterial names
  // a path with no file, and CrackPrefab is an explicit null.
  dir.Write("walls/Decals.asset", R"({"kind": "settings", "type": "WallDecalSettings", "name": "Decals", "fields":
      {"Size": 0.1, "CrackScale": 0.3, "HoleMaterial": "materials/hole", "BackHoleMaterial": "materials/none",
       "CrackPrefab": null}})");
  engine::Resources::SetRoot(dir.path().string());
  render::WallAsset::Register();
  kestrel::testing::LogCapture log;
  engine::Ref<render::WallDecalAsset> decals = engine::Resources::Load<render::WallDecalAsset>("walls/Decals");
  ASSERT_TRUE(decals);
  EXPECT_TRUE(decals->settings.holeMaterial);
  EXPECT_FALSE(decals->settings.backHoleMaterial);
  EXPECT_FALSE(decals->settings.crackPrefab);
  EXPECT_FLOAT_EQ(decals->settings.crackScale, 0.3f) << "read beside the refused field";
  // The full field name matters here, because the shorter "HoleMaterial" is also a part of it.
  EXPECT_EQ(log.Count(engine::LogType::Error, "BackHoleMaterial"), 1u) << log.Dump();
  engine::Resources::UnloadAll();
  engine::Resources::SetRoot(previous);
}

// The list names the survivors, not the broken blocks: {0, 2} on a wall of four breaks 1 and 3,
// and an empty list breaks all four. A complete list breaks nothing, so IsBroken() stays false.
TEST_F(DestructibleWallTest, StandingListsBreakEveryBlockTheyLeaveOut) {
  struct Case {
    std::vector<int32_t> standing;
    std::vector<bool> expect;
    bool broken;
  } cases[] = {
      {{0, 1, 2, 3}, {true, true, true, true}, false},
      {{}, {false, false, false, false}, true},
      {{0, 2}, {true, false, true, false}, true},
  };
  int id = 30;
  for (const Case& c : cases) {
    // Each case gets a new wall, since a wall that has been broken once keeps reporting IsBroken()
    // even after repairs.
    auto wall = Wall(Asset(4), ++id);
    wall->ApplyStandingBlocks(c.standing);
    EXPECT_EQ(Standing(*wall), c.expect) << c.standing.size();
    EXPECT_EQ(wall->IsBroken(), c.broken);
  }
}

TEST_F(DestructibleWallTest, ARefreshShowsTheStandingBlocksOnceForManyChanges) {
  render::WallAsset& asset = Asset(3);
  auto wall = Wall(asset);
  int rebuilt = 0;
  Ref<engine::Mesh> shown;
  // The listener writes to locals by reference; the returned key is what unregisters it further
  // down.
  const int key = wall->AddMeshRebuilt([&](Ref<engine::Mesh> m) {
    ++rebuilt;
    shown = m;
  });
  // Until a block breaks, the wall shows the asset's own base mesh and not a rebuilt one.
  EXPECT_EQ(wall->GetShownMesh(), asset.baseMesh);
  wall->BreakBlock(0);
  wall->BreakBlock(2);
  Frame();
  EXPECT_EQ(rebuilt, 1) << "one refresh however many blocks changed";
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown, wall->GetShownMesh());
  // Only block 1 still stands. Its four triangles use vertices 4 to 7, so the rebuilt index list
  // keeps the vertex numbers of the whole mesh and does not restart at 0.
  EXPECT_EQ(shown->triangles(), (std::vector<int>{4, 5, 6, 4, 6, 7, 4, 5, 7, 5, 6, 7}));
  wall->RemoveMeshRebuilt(key);
  // The repair is another change that calls for a refresh, yet the count stays at 1 because the
  // listener is gone.
  wall->RepairBlock(0);
  Frame();
  EXPECT_EQ(rebuilt, 1);
}

// Without the manager there is nothing to queue a refresh with, so MarkDirty() returns false.
// Breaking must still work then, because the collider is switched off directly and does not wait
// for a refresh.
TEST_F(DestructibleWallTest, OutsideABattleDirtyMarksAreDropped) {
  auto wall = Wall(Asset(2));
  ASSERT_TRUE(manager_);
  engine::Object::DestroyImmediate(manager_.get());
  EXPECT_FALSE(wall->MarkDirty());
  wall->BreakBlock(0);
  EXPECT_FALSE(wall->GetColliders()[0]->enabled());
}

TEST_F(DestructibleWallTest, AHitOnAStoneWallPlaysTheBreakFeedbackFacingAwayFromTheHit) {
  platform::testing::ScopedSoundStandIn sound;
  auto scene = std::make_unique<settings::SceneSettings>();
  // Seventeen entries make 16 the last valid index, which is the slot filled next.
  scene->Effects.BreakEffects.resize(17);
  scene->Effects.BreakEffects[16] = {"fx/block", 2.0f};
  Assets()[settings::SceneSettings::ResourcePath()] = Ref<engine::Object>(scene.get());
  Ref<engine::GameObject> effectPrefab = engine::GameObject::Create("block fx");
  objects_.push_back(effectPrefab);
  Assets()[std::string(battle::EffectFactory::kPrefabPrefix) + "fx/block"] = Ref<engine::Object>(effectPrefab.get());
  Ref<engine::GameObject> battleObject = engine::GameObject::Create("effects");
  objects_.push_back(battleObject);
  // The battle manager's own effect manager makes way for one this test counts on.
  if (battle::EffectManager* own = battle::EffectManager::GetInstance()) engine::Object::DestroyImmediate(own);
  Ref<battle::EffectManager> effects = battleObject->AddComponent<battle::EffectManager>();

  render::WallAsset& plaster = Asset(2);
  plaster.surfaceType = 1;
  auto quiet = Wall(plaster, 21);
  // This surface type gives neither effect nor sound, but the block still breaks: feedback depends
  // on the surface, the break does not.
  quiet->HitBlock(0, {0, 0, -5});
  EXPECT_EQ(effects->Count(), 0);
  EXPECT_TRUE(sound.standIn->posted().empty());
  EXPECT_FALSE(quiet->GetColliders()[0]->enabled()) << "broken silently";

  render::WallAsset& stone = Asset(2);
  stone.surfaceType = 3;
  auto loud = Wall(stone, 22);
  // Read before the hit, while the block's collider is still enabled.
  const Vector3 centre = loud->GetColliders()[1]->bounds().center;
  // The hit lies at (3, 4, -3) from the centre, so away from it is (-3, -4, 3). Dropping the
  // height leaves (-3, 0, 3), which normalises to about (-0.71, 0, 0.71), the forward direction
  // expected below.
  loud->HitBlock(1, centre + Vector3(3, 4, -3));
  EXPECT_FALSE(loud->GetColliders()[1]->enabled());
  ASSERT_EQ(effects->Count(), 1);
  Ref<engine::GameObject> spawned;
  for (const auto& root : engine::Player::Current().GetRootGameObjects()) {
    // The spawned copy is recognised by a name that starts with the prefab's; rfind with position
    // 0 is a prefix test. The prefab has the same name, so it is excluded by identity.
    if (root != effectPrefab && root->name().rfind("block fx", 0) == 0) spawned = root;
  }
  ASSERT_TRUE(spawned);
  EXPECT_VEC_NEAR(spawned->transform()->position(), centre, 1e-5f);
  EXPECT_VEC_NEAR(spawned->transform()->forward(), Vector3(-1, 0, 1).normalized(), 1e-5f);  // away from the hit, level
  const uint32_t event = platform::SoundEventIds::Get(DestructibleWall::kBreakSoundEntry);
  ASSERT_EQ(sound.standIn->posted().size(), 1u);
  EXPECT_EQ(sound.standIn->posted()[0].eventId, event);
  ASSERT_FALSE(sound.standIn->switches().empty());
  EXPECT_EQ(sound.standIn->switches().back().groupId, DestructibleWall::kBreakSwitchGroup);
  EXPECT_EQ(sound.standIn->switches().back().stateId, DestructibleWall::kBreakSwitchState);

  // A set's hit comes from a message without a point: the effect faces away from the world origin.
  effects->ClearAll();
  Ref<engine::GameObject> setObject = engine::GameObject::Create("set");
  objects_.push_back(setObject);
  // Kept inactive until the segment is in the list, so that the set starts with its segments
  // complete.
  setObject->SetActive(false);
  Ref<WallSegmentSet> set = setObject->AddComponent<WallSegmentSet>();
  Ref<engine::GameObject> segmentObject = WallObject("stone segment");
  segmentObject->transform()->SetParent(setObject->transform(), false);
  segmentObject->transform()->SetLocalPosition({5, 0, 5});
  Ref<WallSegment> segment = segmentObject->AddComponent<WallSegment>();
  segment->asset = Ref<render::WallAsset>(&stone);
  set->segments.push_back(segment);
  setObject->SetActive(true);
  Frame();
  set->HitSegment(0, {0});
  ASSERT_EQ(effects->Count(), 1);
  Ref<engine::GameObject> fromSet;
  for (const auto& t : engine::Player::Current().FindObjectsOfType<engine::Transform>(true)) {
    if (t->gameObject() != effectPrefab && t->gameObject()->name().rfind("block fx", 0) == 0) fromSet = t->gameObject();
  }
  ASSERT_TRUE(fromSet);
  // Block 0 of the segment sits at (5, 0, 5), so the direction from the origin to it is (1, 0, 1)
  // once normalised.
  EXPECT_VEC_NEAR(fromSet->transform()->forward(), Vector3(1, 0, 1).normalized(), 1e-5f);
  effects->ClearAll();
  battle::EffectPool::Clear();
  // The settings object belongs to a local unique_ptr, so its entry must leave the asset table
  // before the test returns.
  Assets().erase(settings::SceneSettings::ResourcePath());
}

// The range 2 to 63 holds 62 values, so wall i, counted from 0, gets 2 + i % 62: i = 61 gives 63
// and i = 62 gives 2 again. The exact start relies on the fixture resetting the counter for each
// test.
TEST_F(DestructibleWallTest, StencilReferencesRunFromTwoToSixtyThreeAndWrap) {
  render::WallAsset& asset = Asset(1);
  std::vector<int> got;
  for (int i = 0; i < 63; ++i) got.push_back(Wall(asset, 200 + i)->GetRenderer()->stencilReference);
  EXPECT_EQ(got[0], 2);
  EXPECT_EQ(got[1], 3);
  EXPECT_EQ(got[2], 4);
  EXPECT_EQ(got[61], 63) << "the 62nd wall";
  EXPECT_EQ(got[62], 2) << "the 63rd wraps";
}

TEST_F(DestructibleWallTest, BlockIdsUseTheNumberSpaceOfWhatEnclosesTheWall) {
  // Splits a packed id into kind, owner and two further parts, widened to one type so that a
  // single comparison covers all four.
  const auto parts = [](uint64_t id) {
    uint16_t kind, a, b;
    uint32_t owner;
    PackedIdUtil::Split(id, kind, owner, a, b);
    return std::vector<uint32_t>{kind, owner, a, b};
  };
  auto plain = Wall(Asset(6), 17);
  const auto* block5 = plain->GetColliders()[5].get();
  auto id = plain->GetColliderSet()->GetBlockId(block5);
  ASSERT_TRUE(id);
  // A wall with nothing around it uses kind 2 and its own id 17 as owner, followed by the block
  // index.
  EXPECT_EQ(parts(id->value), (std::vector<uint32_t>{2, 17, 5, 0}));
  EXPECT_FALSE(plain->GetColliderSet()->GetBlockId(plain->GetComponent<engine::BoxCollider>().get()))
      << "the wall's own collider is no block";
  EXPECT_EQ(plain->GetBlockIndex(nullptr), -1);
  EXPECT_FALSE(plain->GetBlockWorldPoint(nullptr));
  plain->transform()->SetPosition({10, 0, 0});
  // The wall's x of 10 plus block 5's local x of 5 gives 15, so the point follows the wall after
  // it has moved.
  EXPECT_VEC_NEAR(*plain->GetBlockWorldPoint(block5), Vector3(15, 0, 0), 1e-5f);

  Ref<engine::GameObject> scopeObject = engine::GameObject::Create("site");
  objects_.push_back(scopeObject);
  scopeObject->SetActive(false);
  scopeObject->AddComponent<WallIdScope>()->SetId(40);
  auto scoped = Wall(Asset(3), 18);
  // The wall is moved under the scope after it has started, and its block ids still switch to kind
  // 4 with the scope's 40 in place of the wall's 18. The scope counts although its object is
  // inactive.
  scoped->transform()->SetParent(scopeObject->transform(), false);
  EXPECT_EQ(parts(scoped->GetBlockId(2)->value), (std::vector<uint32_t>{4, 40, 2, 0}));

  Ref<engine::GameObject> ownerObject = engine::GameObject::Create("owner");
  objects_.push_back(ownerObject);
  ownerObject->SetActive(false);
  ownerObject->AddComponent<SegmentOwnerProp>()->SetId(12);
  Ref<engine::GameObject> setObject = engine::GameObject::Create("set");
  setObject->transform()->SetParent(ownerObject->transform(), false);
  Ref<WallSegmentSet> set = setObject->AddComponent<WallSegmentSet>();
  render::WallAsset& segmentAsset = Asset(2);
  for (int s = 0; s < 2; ++s) {
    Ref<engine::GameObject> go = WallObject("segment" + std::to_string(s));
    go->transform()->SetParent(setObject->transform(), false);
    Ref<WallSegment> segment = go->AddComponent<WallSegment>();
    segment->asset = Ref<render::WallAsset>(&segmentAsset);
    set->segments.push_back(segment);
  }
  ownerObject->SetActive(true);
  Frame();
  // Under the owner prop the kind is 21 and the owner is the prop's 12; the last two parts are
  // both 1, for block 1 of segment 1.
  EXPECT_EQ(parts(set->segments[1]->GetBlockId(1)->value), (std::vector<uint32_t>{21, 12, 1, 1}));
}

TEST_F(DestructibleWallTest, EachBlockAnswersByItsIdToWhatHitsItAndTheWallsOwnColliderByNone) {
  auto wall = Wall(Asset(3), 17);
  for (int i = 0; i < 3; ++i) {
    battle::IBattleObject* block = battle::ObjectOwner::FromCollider(wall->GetColliders()[static_cast<size_t>(i)]);
    ASSERT_NE(block, nullptr) << "block " << i;
    EXPECT_EQ(block->GetId(), *wall->GetBlockId(i));
  }
  EXPECT_EQ(battle::ObjectOwner::FromCollider(wall->GetComponent<engine::BoxCollider>()), nullptr);
  // A ray that meets only the last block finds it by its id.
  engine::Physics::SyncTransforms();
  engine::RaycastHit hit;
  const Vector3 last = wall->GetColliders()[2]->bounds().center;
  // The ray runs along z through the last block's centre, starting 5 in front of it with a reach
  // of 10. The blocks are spaced along x, so the others are not in its path.
  ASSERT_TRUE(engine::Physics::Raycast(last - Vector3(0, 0, 5), Vector3(0, 0, 1), hit, 10.0f, -1,
                                       engine::QueryTriggerInteraction::Ignore));
  battle::IBattleObject* found = battle::ObjectOwner::FromCollider(hit.collider);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetId(), *wall->GetBlockId(2));
  // Once the wall is gone its blocks answer for nothing.
  engine::Object::Destroy(wall.get());
  Frame();
  EXPECT_EQ(battle::ObjectOwner::FromCollider(hit.collider), nullptr);
}

TEST_F(DestructibleWallTest, IndicesOutsideTheWallAreLoggedAndIgnoredAtEveryLevel) {
  auto wall = Wall(Asset(3));
  for (int level : {1, 4}) {
    render::VisibilityProbe::Level = level;
    kestrel::testing::LogCapture log;
    wall->HitBlock(3, {});
    wall->BreakBlock(-1);
    wall->RepairBlock(7);
    // Index 1 is valid and stays standing, 9 is logged, and blocks 0 and 2 break because the list
    // omits them. With the three calls above, that makes four errors.
    wall->ApplyStandingBlocks({1, 9});
    EXPECT_EQ(log.Errors(), 4u) << "level " << level << ": " << log.Dump();
    EXPECT_EQ(Standing(*wall), (std::vector<bool>{false, true, false})) << "only the blocks left out broke";
    // Puts the broken blocks back, so the second level starts with all three standing.
    wall->RepairBlock(0);
    wall->RepairBlock(2);
  }
  // Level is static and outlives the test, so it is not left to whatever the loop set last.
  render::VisibilityProbe::Level = 4;
}

TEST_F(DestructibleWallTest, WithoutAnAssetTheWallSwitchesItselfOff) {
  Ref<engine::GameObject> go = WallObject("bare");
  // The asset is never assigned, so the wall finds none when it starts: it disables itself and
  // creates no renderer.
  Ref<DestructibleWall> wall = go->AddComponent<DestructibleWall>();
  Frame();
  EXPECT_FALSE(wall->enabled());
  EXPECT_EQ(wall->GetRenderer(), nullptr);
}

}  // namespace
}  // namespace kestrel::world::testing
