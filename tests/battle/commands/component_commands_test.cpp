/*
 * Checks that blends, removals and marker changes sent as commands reach an entity's components
 * and are undone and replayed by the session timeline. The fixture files one game object's entity
 * under a key, and the commands find the entity by that key. A typical test sets the session time,
 * submits a command, runs the entity systems by hand and reads the object's position or the
 * component. Moving the clock alone moves no object; the systems have to run after it.
 */
#include <gtest/gtest.h>

#include "battle/BattleFixture.h"
#include "battle/commands/CommandCenter.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "engine/GameObject.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using testing::BattleFixture;
using engine::Vector3;

// The blend systems join the entity world before any test makes it.
const bool kSystemsRegistered = (RegisterBlendSystems(), true);

class ComponentCommandTest : public BattleFixture {
 protected:
  // The key is stored twice: as a component on the entity and in the context, where it leads to
  // the behaviour. It must be filed before a command uses it, since an unknown key is merely
  // logged.
  ComponentCommandTest() : key(ecs::PackedId{9}, 0) {
    object = engine::GameObject::Create("door");
    behaviour = object->AddComponent<ecs::EntityBehaviour>();
    entity = behaviour->GetEntityRef();
    ecs::EntityWorldHost::AddComponentValue(entity, key);
    Context().AddPartEntity(key, behaviour);
  }
  // Returns null when the entity has no position blend. Ask again after each command, system pass
  // or rewind, because these can remove or replace the component the pointer refers to.
  ecs::LocalPositionTween* Blend() {
    bool exists = false;
    ecs::LocalPositionTween& blend = ecs::EntityWorldHost::TryGetComponentValue<ecs::LocalPositionTween>(entity, exists);
    return exists ? &blend : nullptr;
  }
  Vector3 Position() { return object->transform()->localPosition(); }
  void Systems() { ecs::EntityWorldHost::Instance().Update(); }

  ecs::IdIndexPair key;
  engine::Ref<engine::GameObject> object;
  engine::Ref<ecs::EntityBehaviour> behaviour;
  ecs::EntityId entity;
};

TEST_F(ComponentCommandTest, ABlendRunsToItsTargetAndEndsWithARecordedRemoval) {
  ASSERT_TRUE(kSystemsRegistered);
  LiveAt(10);
  CommandCenter::TweenLocalPosition(key, Vector3{4, 0, 0}, 2);
  ASSERT_NE(Blend(), nullptr);
  EXPECT_FLOAT_EQ(Blend()->StartTime, 10);
  LiveAt(11);
  Systems();
  // One of two seconds has passed, so the object is halfway from 0 to 4.
  EXPECT_EQ(Position(), (Vector3{2, 0, 0}));
  LiveAt(12);
  Systems();
  EXPECT_EQ(Position(), (Vector3{4, 0, 0})) << "exactly at its end: the end value";
  EXPECT_EQ(Blend(), nullptr) << "and the blend ends there";
  // The two entries are the start of the blend and its removal at the end. Because the removal is
  // recorded as well, rewinding to 11.5 can restore the blend with its old start time.
  EXPECT_EQ(Session().GetTimeline().HistoryCount(), 2);
  // Rewinding puts back exactly the removed record, then takes the blend away.
  Rewind(11.5f);
  ASSERT_NE(Blend(), nullptr);
  EXPECT_FLOAT_EQ(Blend()->StartTime, 10);
  Rewind(9);
  EXPECT_EQ(Blend(), nullptr);
}

// At 11 the first blend has reached (2, 0, 0), and the second takes that as its start. Rewinding
// to 10.5 crosses the second command and restores the first blend; playing to 11 applies the
// second again.
TEST_F(ComponentCommandTest, AReplacingBlendStartsFromTheCurrentValueAndIsUndoneOnRewind) {
  LiveAt(10);
  CommandCenter::TweenLocalPosition(key, Vector3{4, 0, 0}, 2);
  LiveAt(11);
  Systems();
  ASSERT_EQ(Position(), (Vector3{2, 0, 0}));
  CommandCenter::TweenLocalPosition(key, Vector3{0, 8, 0}, 1);
  EXPECT_EQ(Blend()->To, (Vector3{0, 8, 0}));
  EXPECT_EQ(Blend()->From, (Vector3{2, 0, 0})) << "the second blend starts where the first had got to";
  EXPECT_FLOAT_EQ(Blend()->StartTime, 11);
  Rewind(10.5f);
  EXPECT_EQ(Blend()->To, (Vector3{4, 0, 0}));
  PlayTo(11);
  EXPECT_EQ(Blend()->To, (Vector3{0, 8, 0}));
}

TEST_F(ComponentCommandTest, ZeroDurationLandsAtOnceAndFutureBlendsWait) {
  LiveAt(5);
  // With no duration the first system pass sets the end value and removes the blend, so no elapsed
  // share is left to compute.
  CommandCenter::TweenLocalPosition(key, Vector3{1, 1, 1}, 0);
  Systems();
  EXPECT_EQ(Position(), (Vector3{1, 1, 1}));
  EXPECT_EQ(Blend(), nullptr);

  LiveAt(6);
  CommandCenter::TweenLocalPosition(key, Vector3{3, 3, 3}, 1);
  // The blend starts at 6 and the clock now reads 5.5. The position stays at (1, 1, 1) instead of
  // being extrapolated backwards.
  At(BattleSession::kReplaying, 5.5f);  // the clock set back before the blend's start
  Systems();
  EXPECT_EQ(Position(), (Vector3{1, 1, 1}));
}

// The removal finds no blend, so there is nothing to restore. Rewinding past it must not create a
// default blend that would pull the object away from (5, 5, 5).
TEST_F(ComponentCommandTest, ARemovalOfAnAbsentBlendPutsNothingBack) {
  LiveAt(1);
  object->transform()->SetLocalPosition(Vector3{5, 5, 5});
  CommandCenter::Submit(RemoveComponentCommand<ecs::LocalPositionTween>::Get()->Init(key));
  Rewind(0);
  EXPECT_EQ(Blend(), nullptr);
  EXPECT_EQ(Position(), (Vector3{5, 5, 5}));
}

// The request holds duration, start and end. The system pass turns it into a blend and removes it,
// and with no time elapsed the object already sits at the start (1, 0, 0).
TEST_F(ComponentCommandTest, ARequestJumpsToItsStartAndBlendsFromThere) {
  LiveAt(3);
  ecs::EntityWorldHost::AddComponentValue(entity, ecs::LocalPositionTweenRequest{2, Vector3{1, 0, 0}, Vector3{3, 0, 0}});
  Systems();
  EXPECT_FALSE(ecs::EntityWorldHost::GetWorld().HasComponent<ecs::LocalPositionTweenRequest>(entity));
  ASSERT_NE(Blend(), nullptr);
  EXPECT_EQ(Blend()->From, (Vector3{1, 0, 0}));
  EXPECT_EQ(Position(), (Vector3{1, 0, 0}));
}

TEST_F(ComponentCommandTest, StopsRemoveOnceAndUnknownObjectsAreLogged) {
  LiveAt(1);
  CommandCenter::TweenLocalScale(key, Vector3{2, 2, 2}, 3);
  CommandCenter::StopLocalScaleTween(key);
  EXPECT_FALSE(ecs::EntityWorldHost::GetWorld().HasComponent<ecs::LocalScaleTween>(entity));
  EXPECT_EQ(Session().GetTimeline().HistoryCount(), 1);  // the stop is not recorded
  kestrel::testing::LogCapture capture;
  CommandCenter::TweenLocalRotation(ecs::IdIndexPair(ecs::PackedId{1234}, 0), engine::Quaternion::identity(), 1);
  EXPECT_TRUE(capture.Contains("1234"));
}

// An empty type: its presence on the entity is all it can tell.
struct Marker {};

TEST_F(ComponentCommandTest, MarkerCommandsAddAndRemoveThroughTheTimeline) {
  LiveAt(1);
  CommandCenter::Submit(AddMarkerCommand<Marker>::Get()->Init(key));
  EXPECT_TRUE(ecs::EntityWorldHost::GetWorld().HasComponent<Marker>(entity));
  LiveAt(2);
  CommandCenter::Submit(RemoveMarkerCommand<Marker>::Get()->Init(key));
  EXPECT_FALSE(ecs::EntityWorldHost::GetWorld().HasComponent<Marker>(entity));
  // 1.5 lies between the two commands, so just the removal is undone. Rewinding to 0 then passes
  // the add as well and the marker is gone.
  Rewind(1.5f);
  EXPECT_TRUE(ecs::EntityWorldHost::GetWorld().HasComponent<Marker>(entity));
  Rewind(0);
  EXPECT_FALSE(ecs::EntityWorldHost::GetWorld().HasComponent<Marker>(entity));
  // The initializer works on the entity directly, without a key or a command.
  MarkerInitializer<Marker>().Apply(entity);
  EXPECT_TRUE(ecs::EntityWorldHost::GetWorld().HasComponent<Marker>(entity));
}

}  // namespace
}  // namespace kestrel::battle
