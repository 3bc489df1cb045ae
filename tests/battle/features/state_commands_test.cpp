// The command-submitting entity systems (object states, the three ranges),
// the behaviour binder, and the tweens' stop commands and single-entity steps.

#include <gtest/gtest.h>

#include <vector>

#include "battle/BattleFixture.h"
#include "battle/commands/ComponentCommands.h"
#include "battle/commands/ObjectStateCommands.h"
#include "battle/commands/OneOffCommands.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"
#include "engine/GameObject.h"
#include "battle/features/SyncSystems.h"
#include "battle/features/TransformTweens.h"
#include "support/LogCapture.h"
#include "support/ExecutedCommands.h"

namespace kestrel::settings {
namespace {

using engine::Vector3;

// The systems join the entity world before any test makes it.
const bool kSystemsRegistered = (RegisterSyncSystems(), battle::RegisterBlendSystems(), true);

// An empty behaviour of its own type, so the door can carry a second behaviour next to the
// EntityBehaviour and the binder has something other than the entity's own link to find.
struct Bound final : engine::Behaviour {};

// Sets up one door object, the entity behind it and one key that ties both to the battle context.
// Tests put components on the entity, run whole world updates through Systems() and read the
// submitted commands back from the session's timeline.
class StateCommandsTest : public battle::testing::BattleFixture {
 protected:
  // The order matters: the entity comes from the EntityBehaviour, so the behaviour has to be on
  // the object before the key can be stored on the entity and the part entered in the context.
  StateCommandsTest() : key(ecs::PackedId{9}, 0) {
    object = engine::GameObject::Create("door");
    behaviour = object->AddComponent<ecs::EntityBehaviour>();
    entity = behaviour->GetEntityRef();
    ecs::EntityWorldHost::AddComponentValue(entity, key);
    // Enters the part under the same key the entity carries. The stop command in the last test is
    // given just key.id and key.index, yet it has to end this entity's tween.
    Context().AddPartEntity(key, behaviour);
  }
  // Updates the whole entity world once, so every registered system runs, not just the one a test
  // is about. One call stands for one frame.
  static void Systems() { ecs::EntityWorldHost::Instance().Update(); }
  // Reads from the timeline, which keeps the commands of earlier updates. The counts in the tests
  // are therefore running totals, not the commands of the last frame.
  template <class T>
  std::vector<const T*> Executed() {
    return kestrel::testing::ExecutedCommands<T>(Session().GetTimeline());
  }
  bool HasBlend() { return ecs::EntityWorldHost::HasComponent<ecs::LocalPositionTween>(entity); }

  ecs::IdIndexPair key;
  engine::Ref<engine::GameObject> object;
  engine::Ref<ecs::EntityBehaviour> behaviour;
  ecs::EntityId entity;
};

TEST_F(StateCommandsTest, AnObjectStateGoesOutOnlyWhileItsIntIsZero) {
  ASSERT_TRUE(kSystemsRegistered);
  LiveAt(1);
  // The two states differ in both numbers, so the one command found below can be traced to the
  // second component: 77 with 3 is held back, 78 with 0 goes out.
  ecs::EntityWorldHost::AddComponentValue(entity, ObjectStateA{77, 3});
  ecs::EntityWorldHost::AddComponentValue(entity, ObjectStateB{78, 0});
  kestrel::testing::LogCapture log;
  Systems();
  auto states = Executed<battle::ObjectStateCommand>();
  ASSERT_EQ(states.size(), 1u) << "the non-zero one submits nothing";
  EXPECT_EQ(states[0]->GetState(), (battle::ObjectStateValue{78, 0}));
  // Holding the state back is silent. The system filters on the int itself and does not lean on
  // the command's own refusal, which logs an error as the end of this test shows.
  EXPECT_EQ(log.Errors(), 0u);

  // Changes the stored component in place, so the next update finds both states at zero.
  ecs::EntityWorldHost::GetComponentValue<ObjectStateA>(entity).value = 0;
  Systems();
  // One command from the first update plus two from the second: the zero state is not used up by
  // being sent and goes out again beside the newly released one.
  EXPECT_EQ(Executed<battle::ObjectStateCommand>().size(), 3u);

  // The command itself refuses a non-zero int with the id and the int in the log.
  EXPECT_FALSE(battle::ObjectStateCommands::SubmitObjectState({55, 2}));
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains("55") && log.Contains("2")) << log.Dump();
}

TEST_F(StateCommandsTest, TheObjectEventPlaysTheEntitysOwnEffectIdEachFrame) {
  LiveAt(1);
  // No physics row exists for 31: the value itself is the effect, not a row's id.
  ecs::EntityWorldHost::AddComponentValue(entity, ecs::EffectId{31});
  Systems();
  // The second update changes nothing on the entity, yet it has to yield a second command, because
  // the effect id stays in place after it has been played.
  Systems();
  auto effects = Executed<battle::PlayEffectCommand>();
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0]->GetEffectId(), 31);
  engine::Object::DestroyImmediate(object.get());
  Systems();
  // The two earlier commands are still in the timeline, so a total of 2 means the third update
  // added none.
  EXPECT_EQ(Executed<battle::PlayEffectCommand>().size(), 2u) << "no object, no event";
}

TEST_F(StateCommandsTest, EachRangeGoesOutAsItsOwnCommand) {
  LiveAt(1);
  // Start and end differ, and no number is shared between the two ranges, so swapped ends or a
  // mix-up of A and C would show in the checks. No B range is added, which is why the B list has
  // to stay empty.
  ecs::EntityWorldHost::AddComponentValue(entity, RangeValuesA{1, 2});
  ecs::EntityWorldHost::AddComponentValue(entity, RangeValuesC{5, 6});
  Systems();
  auto a = Executed<battle::RangeCommandA>();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0]->GetStart(), 1);
  EXPECT_EQ(a[0]->GetEnd(), 2);
  EXPECT_TRUE(Executed<battle::RangeCommandB>().empty());
  auto c = Executed<battle::RangeCommandC>();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]->GetEnd(), 6);
}

// The door already has its EntityBehaviour when Bound is added, so a lookup that simply took the
// first behaviour would bind the wrong one. The test also fixes the order within a frame: the
// binder has to run before the switch.
TEST_F(StateCommandsTest, TheBinderFillsTheReferenceOnceAndTheSwitchUsesItTheSameFrame) {
  engine::Ref<Bound> bound = object->AddComponent<Bound>();
  ecs::EntityWorldHost::AddComponent(entity, object->transform());
  auto ref = std::make_shared<ecs::BehaviourRef>();
  ecs::EntityWorldHost::AddComponent(entity, ref);
  // The request is a marker that asks for one lookup. Its removal after the update is what keeps
  // the binder from filling the reference again.
  ecs::EntityWorldHost::AddComponent(entity, std::make_shared<ecs::BehaviourResolveRequest>());
  // Zero means off. It is on the entity before the first update, while the reference is still
  // empty, so the switch can act in that frame only if the binder has already filled the target.
  ecs::EntityWorldHost::AddComponentValue(entity, ecs::BehaviourEnabled{0});
  Systems();
  EXPECT_EQ(ref->Target, bound) << "the entity's own link is passed over";
  EXPECT_FALSE(ecs::EntityWorldHost::HasComponent<ecs::BehaviourResolveRequest>(entity));
  EXPECT_FALSE(bound->enabled()) << "switched in the frame it was bound";
  EXPECT_TRUE(behaviour->enabled());
  // Once bound it is not looked up again.
  ref->Target = nullptr;
  // BehaviourEnabled is still on the entity, so this update also takes the switch past a reference
  // with no target.
  Systems();
  EXPECT_FALSE(ref->Target);
}

TEST_F(StateCommandsTest, AStopCommandEndsTheTweenOnceAndTheSingleStepsAdvanceOneEntity) {
  LiveAt(10);
  // The move lasts 2 seconds from x = 0 to x = 4 and begins at time 10. At time 11 half of it has
  // passed, so x is 0 + 4 * 0.5 = 2.
  TransformTweens::MoveFromTo(*object->transform(), key, {2, {0, 0, 0}, {4, 0, 0}});
  ASSERT_TRUE(HasBlend());
  LiveAt(11);
  TransformTweens::AdvancePositionTween(entity);
  EXPECT_EQ(object->transform()->localPosition(), (Vector3{2, 0, 0}));
  TransformTweens::AdvanceRotationTween(entity);  // no rotation tween: nothing
  // Taken right before the stop is sent, so that the later comparison covers this one command and
  // not what the tween's start may have added.
  const int recorded = Session().GetTimeline().HistoryCount();
  TransformTweens::SendPositionCommand(key.id, key.index);
  EXPECT_FALSE(HasBlend());
  EXPECT_EQ(Session().GetTimeline().HistoryCount(), recorded) << "the stop is not recorded";
  // A tween still running would be three quarters through here, at x = 3 for an even move. Staying
  // at 2 shows that the stop neither lets it go on nor jumps to the end value.
  LiveAt(11.5f);
  TransformTweens::AdvancePositionTween(entity);
  EXPECT_EQ(object->transform()->localPosition(), (Vector3{2, 0, 0})) << "stopped where it was";

  // A request starts its blend from the request's own start.
  ecs::EntityWorldHost::AddComponentValue(entity, ecs::LocalPositionTweenRequest{1, {1, 1, 1}, {3, 1, 1}});
  // Turns the request into a running blend for this entity alone, without a world update. The
  // request is taken off, and the object moves at once from where the last tween stopped, (2, 0,
  // 0), to the request's start.
  TransformTweens::StartPositionRequest(entity);
  EXPECT_FALSE(ecs::EntityWorldHost::HasComponent<ecs::LocalPositionTweenRequest>(entity));
  EXPECT_EQ(object->transform()->localPosition(), (Vector3{1, 1, 1}));
  ASSERT_TRUE(HasBlend());
}

}  // namespace
}  // namespace kestrel::settings
