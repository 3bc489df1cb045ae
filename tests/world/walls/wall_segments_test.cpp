// Wall segments and their sets, stand-alone walls, the break effect and the
// prop request: health from the config tables and its shade and effects,
// activating and deactivating, a fresh fracture instance for lost colliders,
// by-index operations from messages, and the request a loopback battle
// server receives.

#include <gtest/gtest.h>

#include "config/SampleTables.h"
#include "core/PackedIdUtil.h"
#include "engine/Player.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "support/LogCapture.h"
#include "world/BattleServerFixture.h"
#include "world/walls/WallSegment.h"
#include "world/walls/WallsFixture.h"

namespace kestrel::world::testing {
namespace {

using engine::Ref;

// Builds small walls out of engine objects, drives them through their public calls and checks what
// shows from outside: health, the shade handed to the renderer, active flags, fracture instances,
// spawned effect clones and messages at a loopback server. The constructor registers effect
// prefabs under recognisable names, Set() assembles an owner prop with segments below it, and
// Shade() and Spawned() read results back. Where start-up depends on ids, data or links, the
// object is wired while inactive and activated afterwards, so components find those values in
// place. Destruction clears live effects and the shared pool, so counts start from nothing in the
// next test.
class WallSegmentsTest : public WallsTest {
 protected:
  WallSegmentsTest() {
    config::testing::LoadSampleTables();
    // The sample effect rows 40 and 42 by whatever path the quality option picks.
    for (const char* path : {"fx/muzzle_high", "fx/muzzle_mid", "fx/muzzle_low", "fx/spark_high", "fx/spark"}) {
      // The name is what Spawned() looks for: a copy of this prefab counts once its name also
      // holds "(Clone)", and the prefab itself does not.
      Ref<engine::GameObject> prefab = engine::GameObject::Create(std::string("spawn ") + path);
      objects_.push_back(prefab);
      Assets()[std::string(battle::EffectFactory::kPrefabPrefix) + path] = Ref<engine::Object>(prefab.get());
    }
    Ref<engine::GameObject> battleObject = engine::GameObject::Create("effects");
    objects_.push_back(battleObject);
    effects_ = battleObject->AddComponent<battle::EffectManager>();
  }
  ~WallSegmentsTest() override {
    // The pool is reached through a static call and not through this fixture, so instances left in
    // it would outlive the test.
    effects_->ClearAll();
    battle::EffectPool::Clear();
  }
  /// An owner prop (physics object 302: 100 health) with a set of `count` segments of `asset`.
  Ref<WallSegmentSet> Set(render::WallAsset& asset, int count, int32_t physicsObject = 302) {
    Ref<engine::GameObject> owner = engine::GameObject::Create("owner");
    objects_.push_back(owner);
    // Kept inactive until the data, the parent links and the segment list are complete;
    // SetActive(true) below then starts owner, set and segments with all of it present.
    owner->SetActive(false);
    auto prop = owner->AddComponent<SegmentOwnerProp>();
    prop->SetId(12);
    // Effect 40 shows up as the muzzle prefab when a segment is damaged and 42 as the spark prefab
    // when it is destroyed; the first test's counts depend on this order.
    prop->data = std::make_shared<SegmentOwnerData>(SegmentOwnerData{physicsObject, 42, 40, 0});
    Ref<engine::GameObject> setObject = engine::GameObject::Create("set");
    setObject->transform()->SetParent(owner->transform(), false);
    Ref<WallSegmentSet> set = setObject->AddComponent<WallSegmentSet>();
    for (int s = 0; s < count; ++s) {
      Ref<engine::GameObject> go = WallObject("segment" + std::to_string(s));
      go->transform()->SetParent(setObject->transform(), false);
      Ref<WallSegment> segment = go->AddComponent<WallSegment>();
      // Ids start at 100 so they cannot pass for positions: segment 1 has id 101, while its index
      // in the set is 1.
      segment->SetId(100 + s);
      segment->asset = Ref<render::WallAsset>(&asset);
      set->segments.push_back(segment);
    }
    owner->SetActive(true);
    // Work put off to the next update runs here, so listeners a test adds later count only what
    // that test causes.
    Frame();
    return set;
  }
  // Reads the value from the renderer's property block instead of asking the segment, so a shade
  // that was computed but never applied would be noticed.
  static float Shade(const WallSegment& s) {
    engine::MaterialPropertyBlock block;
    s.GetComponent<engine::MeshRenderer>()->GetPropertyBlock(block);
    return block.GetFloat(WallSegment::kDamageShadeProperty);
  }
  // Counts root objects only, so a clone parented below something else is not seen. The prefix
  // covers the quality variants: "fx/muzzle" matches high, mid and low alike, whichever one was
  // picked.
  int Spawned(const std::string& prefix) const {
    int n = 0;
    for (const auto& root : engine::Player::Current().GetRootGameObjects()) {
      n += root->name().rfind("spawn " + prefix, 0) == 0 && root->name().find("(Clone)") != std::string::npos;
    }
    return n;
  }
  Ref<battle::EffectManager> effects_;
};

TEST_F(WallSegmentsTest, HealthShadesTheSegmentAndLossesPlayTheOwnersEffects) {
  Ref<WallSegmentSet> set = Set(Asset(2), 2);
  WallSegment& s = *set->segments[1];
  EXPECT_EQ(s.GetIndexInSet(), 1);
  EXPECT_FLOAT_EQ(s.GetHealth(), 100);
  // Shade is the missing share of the full 100: health 60 gives 1 - 60/100 = 0.4. The two counts
  // are running totals, so the step to 0 adds a destroy effect but no second damage effect, and
  // the rise to 80 adds neither.
  struct Step {
    float value, shade;
    int damaged, destroyed;
  } steps[] = {{60, 0.4f, 1, 0}, {0, 1.0f, 1, 1}, {80, 0.2f, 1, 1}};
  for (const Step& step : steps) {
    set->SetSegmentHealth(1, step.value);
    EXPECT_FLOAT_EQ(set->GetSegmentHealth(1), step.value);
    EXPECT_NEAR(Shade(s), step.shade, 1e-6f) << step.value;
    EXPECT_EQ(Spawned("fx/muzzle"), step.damaged) << step.value;
    EXPECT_EQ(Spawned("fx/spark"), step.destroyed) << step.value;
  }
}

TEST_F(WallSegmentsTest, MissingRowsKeepHealthZeroAndTheShadeAtZero) {
  // Must exist before Set(), because the error about the missing row is logged while the owner and
  // its segments start up.
  kestrel::testing::LogCapture log;
  Ref<WallSegmentSet> set = Set(Asset(1), 1, /*physicsObject=*/999999);
  EXPECT_FLOAT_EQ(set->segments[0]->GetHealth(), 0);
  EXPECT_GE(log.Errors(), 1u);
  // With a full health of 0 the shade would come from 0/0, which is NaN, and the comparison below
  // fails for NaN.
  set->SetSegmentHealth(0, 0);
  EXPECT_FLOAT_EQ(Shade(*set->segments[0]), 0) << "no division by a zero full health";
}

TEST_F(WallSegmentsTest, DeactivatingAndActivatingTheSetMarksEverySegmentDirtyAgain) {
  Ref<WallSegmentSet> set = Set(Asset(2), 3);
  std::vector<int> rebuilt(3, 0);
  // Each listener captures its own index by value but the counters by reference, so the counters
  // have to live until the frame below has run.
  for (int i = 0; i < 3; ++i) set->segments[static_cast<size_t>(i)]->AddMeshRebuilt([&rebuilt, i](Ref<engine::Mesh>) {
    ++rebuilt[static_cast<size_t>(i)];
  });
  set->Deactivate();
  EXPECT_FALSE(set->IsActive());
  EXPECT_FALSE(set->gameObject()->activeSelf());
  for (const auto& s : set->segments) EXPECT_FALSE(s->IsActive());
  set->Activate();
  set->Activate();  // idempotent
  for (const auto& s : set->segments) {
    EXPECT_TRUE(s->IsActive());
    EXPECT_TRUE(s->gameObject()->activeSelf());
  }
  // Activating only marks the meshes dirty; the frame does the rebuild. Two Activate() calls
  // before it must therefore still end in one rebuild per segment.
  Frame();
  EXPECT_EQ(rebuilt, (std::vector<int>{1, 1, 1}));
}

TEST_F(WallSegmentsTest, ASegmentThatLostCollidersGetsAFreshInstanceWhenActivatedAgain) {
  Ref<WallSegmentSet> whole = Set(Asset(3), 1);
  render::WallAsset& shortAsset = Asset(3);
  // The prefab is shortened before Set() builds from it, leaving two colliders for three blocks.
  // The block map count of 2 asserted below confirms that the instance really lacks one.
  shortAsset.fracturePrefab->GetComponent<render::WallColliderSet>()->colliders.pop_back();
  Ref<WallSegmentSet> lacking = Set(shortAsset, 1);
  // Both references are taken before deactivating. A reference to a destroyed object tests as
  // false, which is how the checks below tell "switched off" from "destroyed".
  Ref<engine::GameObject> kept = whole->segments[0]->GetFractureInstance();
  Ref<engine::GameObject> before = lacking->segments[0]->GetFractureInstance();
  ASSERT_EQ(lacking->segments[0]->GetBlockMapCount(), 2u);

  whole->DeactivateSegment(0);
  lacking->DeactivateSegment(0);
  // The references are looked at after a frame, so a destroy that is put off until the frame ends
  // is counted too.
  Frame();
  EXPECT_TRUE(kept) << "a whole instance is only switched off";
  EXPECT_FALSE(kept->activeSelf());
  EXPECT_FALSE(before) << "an instance missing colliders is destroyed";
  whole->segments[0]->Activate();
  lacking->segments[0]->Activate();
  EXPECT_EQ(whole->segments[0]->GetFractureInstance(), kept);
  EXPECT_TRUE(kept->activeSelf());
  ASSERT_TRUE(lacking->segments[0]->GetFractureInstance());
  EXPECT_NE(lacking->segments[0]->GetFractureInstance(), before);
}

TEST_F(WallSegmentsTest, ByIndexOperationsIgnoreIndicesOutsideTheArrays) {
  Ref<WallSegmentSet> set = Set(Asset(2), 2);
  set->segments[0]->CollectChildren();
  // Capturing starts after the set-up, so the total of 7 covers just the calls below: six with a
  // segment index outside 0..1 and one with a valid segment but child 40.
  kestrel::testing::LogCapture log;
  set->HitSegment(2, {0});
  set->RepairSegment(-1, {0});
  set->RestoreSegment(5, {});
  set->DeactivateSegment(2);
  set->SetSegmentHealth(9, 1);
  EXPECT_FLOAT_EQ(set->GetSegmentHealth(9), 0);
  set->ShowSegmentChild(0, 40);
  EXPECT_EQ(log.Errors(), 7u) << log.Dump();
  log.Clear();
  set->HideSegmentChild(0, 40);
  set->HideSegmentChild(3, 0);
  EXPECT_EQ(log.Errors(), 0u) << "hiding outside the arrays is silently nothing";

  set->HitSegment(1, {0, 1});
  EXPECT_FALSE(set->segments[1]->GetColliders()[0]->enabled());
  EXPECT_FALSE(set->segments[1]->GetColliders()[1]->enabled());
  // The list names block 1 only. Block 0, broken by the hit above, must stay broken although the
  // restore does not mention it.
  set->RestoreSegment(1, {1});
  EXPECT_FALSE(set->segments[1]->GetColliders()[0]->enabled()) << "a restore repairs nothing";
  set->HideAllSegments();
  EXPECT_FALSE(set->segments[0]->gameObject()->activeSelf());
  EXPECT_TRUE(set->IsActive()) << "hiding runs no deactivate logic";
}

TEST_F(WallSegmentsTest, AStandaloneWallRepairsAsAWholeAndTellsWhenItGoes) {
  render::WallAsset& asset = Asset(3);
  Ref<StandaloneWall> wall = Wall<StandaloneWall>(asset, 50);
  Ref<engine::GameObject> effectObject = wall->gameObject();
  wall->BreakBlocks({0, 2});
  wall->RepairAll();
  EXPECT_EQ(Standing(*wall), (std::vector<bool>{true, true, true}));
  int gone = 0;
  wall->AddGone([&] { ++gone; });
  wall->Deactivate();
  EXPECT_EQ(gone, 1);
  EXPECT_FALSE(wall->IsActive());
  EXPECT_FALSE(wall->GetFractureInstance()->activeSelf());
  // The pose is set while the wall is inactive and read back without a frame in between, so
  // transform and pose matrix must both be current at once. The matrix moves the origin, which
  // with no rotation gives the translation (1, 2, 3) itself.
  wall->SetLocalPose({1, 2, 3}, engine::Quaternion::identity());
  EXPECT_VEC_NEAR(wall->transform()->localPosition(), engine::Vector3(1, 2, 3), 1e-6f);
  EXPECT_VEC_NEAR(wall->GetPoseMatrix().MultiplyPoint3x4({}), engine::Vector3(1, 2, 3), 1e-6f);
  wall->Activate();
  EXPECT_TRUE(wall->IsActive());
  EXPECT_TRUE(wall->GetFractureInstance()->activeSelf());
}

TEST_F(WallSegmentsTest, ABreakEffectPlaysWhereItsWallWentAndNeverWithoutAWall) {
  Ref<engine::GameObject> go = WallObject("wall with effect");
  // Inactive while the wall gets its asset and mesh filter and the effect its id, so neither
  // component starts half wired.
  go->SetActive(false);
  Ref<DestructibleWall> wall = go->AddComponent<DestructibleWall>();
  wall->asset = Ref<render::WallAsset>(&Asset(1));
  wall->meshFilter = go->GetComponent<engine::MeshFilter>();
  go->AddComponent<WallBreakEffect>()->effectId = 40;
  go->SetActive(true);
  Frame();
  wall->Deactivate();
  EXPECT_EQ(Spawned("fx/muzzle"), 1);
  Ref<engine::GameObject> lone = WallObject("lone");
  // There is no wall here whose going could be heard, so the effect must start without one and the
  // count stays at the 1 from above.
  lone->AddComponent<WallBreakEffect>();
  EXPECT_EQ(Spawned("fx/muzzle"), 1);
}

TEST_F(WallSegmentsTest, APropRequestCarriesOneIdOfKindSixWithThePropAsOwner) {
  BattleServer server;
  server.Connect();
  Ref<engine::GameObject> go = engine::GameObject::Create("door");
  objects_.push_back(go);
  // The prop gets its id before activation because the sender picks propId up as it starts; the 12
  // checked below was never set on the sender.
  go->SetActive(false);
  go->AddComponent<SegmentOwnerProp>()->SetId(12);
  Ref<PropRequestSender> sender = go->AddComponent<PropRequestSender>();
  go->SetActive(true);
  EXPECT_EQ(sender->propId, 12);
  sender->Send(3);
  auto sent = server.Of<net::BattleMessage71>(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(sent[0].Data.Field1), 3);
  // Asserted rather than expected, since item 0 is read right after.
  ASSERT_EQ(sent[0].Data.Field3.GetCount(), 1);
  const uint64_t id = sent[0].Data.Field3.GetItem(0);
  EXPECT_EQ(PackedIdUtil::GetKind(id), 6u);
  EXPECT_EQ(PackedIdUtil::GetOwner(id), 12u);
  EXPECT_EQ(PackedIdUtil::GetLow32(id), 0u);
  EXPECT_FALSE(sent[0].Data.Field2.has_value()) << "no position";
}

TEST_F(WallSegmentsTest, TheSceneTriggersRelayTheRequestWhileEnabledTheTwinsSecondAfterTheDelay) {
  // Written before the relay is created, so the 1.0 second delay is in place whenever the relay
  // reads it.
  WriteSettings(R"("SceneObjectSettings": {"RelayRequestDelay": 1.0})");
  BattleServer server;
  server.Connect();
  Ref<engine::GameObject> go = engine::GameObject::Create("gate");
  objects_.push_back(go);
  go->SetActive(false);
  go->AddComponent<SegmentOwnerProp>()->SetId(7);
  Ref<ZoneVolume> zone = go->AddComponent<ZoneVolume>();
  Ref<SceneTrigger> trigger = go->AddComponent<SceneTrigger>();
  Ref<SceneTwinTrigger> twin = go->AddComponent<SceneTwinTrigger>();
  Ref<PropRequestSender> relay = go->AddComponent<PropRequestSender>();
  relay->zone = zone;
  // The empty slot is deliberate input: the relay has to skip it both when subscribing and when it
  // is disabled later.
  relay->triggers = {trigger, nullptr};
  relay->twinTriggers = {twin};
  go->SetActive(true);
  // Waits for `n` and answers how many arrived (a further one sent too early shows up here too).
  auto sent = [&](size_t n) { return server.Of<net::BattleMessage71>(n).size(); };

  zone->Raise();
  trigger->Raise();
  twin->RaiseFirst();
  // One request each from the zone, the trigger and the twin's first event, none of which waits
  // for the delay.
  EXPECT_EQ(sent(3), 3u);
  twin->RaiseSecond();
  // Five frames of 0.1 make 0.5 seconds, half the delay. The seven below bring it to 1.2, enough
  // even when the first frame only starts the wait.
  for (int i = 0; i < 5; ++i) Frame(0.1);
  EXPECT_EQ(sent(3), 3u) << "the second event waits for the delay";
  for (int i = 0; i < 7; ++i) Frame(0.1);  // the wait counts from the routine's first step
  auto all = server.Of<net::BattleMessage71>(4);
  ASSERT_EQ(all.size(), 4u);
  for (const auto& m : all) {
    EXPECT_EQ(static_cast<int32_t>(m.Data.Field1), PropRequestSender::kRelayRequestKind);
    EXPECT_EQ(PackedIdUtil::GetOwner(m.Data.Field3.GetItem(0)), 7u);
  }

  twin->RaiseSecond();
  relay->SetEnabled(false);
  // Counts cannot be negative, so a sum of 0 means that all three sources have been unsubscribed.
  EXPECT_EQ(zone->ListenerCount() + trigger->ListenerCount() + twin->ListenerCount(), 0);
  zone->Raise();
  // 1.5 seconds is longer than the delay, so the second event raised just before disabling would
  // have been sent by now if its wait had survived.
  for (int i = 0; i < 15; ++i) Frame(0.1);
  EXPECT_EQ(sent(4), 4u) << "a disabled relay sends nothing, not even a pending one";
}

}  // namespace
}  // namespace kestrel::world::testing
