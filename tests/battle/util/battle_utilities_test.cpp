// The small battle helpers: the transform pool, the action lists, digests,
// frame-time countdowns, entity timers, timed-id order and looped effects.

#include "battle/util/BattleUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/BattleManager.h"
#include "battle/effects/Effects.h"
#include "core/CollectionErrors.h"
#include "engine/GameObject.h"
#include "engine/SystemInfo.h"
#include "support/FrameDriver.h"

namespace kestrel::battle {
namespace {

using engine::Ref;
using engine::Transform;
using engine::Vector3;

class BattleUtilitiesTest : public ::testing::Test {
 protected:
  // Every test starts from a new player, set up before it creates an object or runs a frame.
  BattleUtilitiesTest() { driver.NewPlayer(); }
  kestrel::testing::FrameDriver driver;
};

TEST_F(BattleUtilitiesTest, TheTransformPoolCopiesItsTemplateOnceAndReusesReturnedOnes) {
  Ref<TransformPool> pool = engine::GameObject::Create("markers")->AddComponent<TransformPool>();
  pool->templateTransform = engine::GameObject::Create("marker")->transform();
  // The template is hidden by scaling it to zero. Get therefore has to set the scale of what it
  // hands out, or a copy would be as invisible as its template.
  pool->HideTemplate();
  EXPECT_EQ(pool->templateTransform->localScale(), Vector3::zero());
  Ref<Transform> parent = engine::GameObject::Create("panel")->transform();
  Ref<Transform> first = pool->Get(parent);
  ASSERT_TRUE(first);
  EXPECT_NE(first, pool->templateTransform) << "a new copy on an empty pool";
  EXPECT_EQ(first->parent(), parent);
  EXPECT_EQ(first->localScale(), Vector3::one());
  // Returning moves the transform under the pool's own transform and scales it to zero; the next
  // Get undoes both and gives the same object back.
  pool->Return(first);
  EXPECT_EQ(first->parent(), pool->transform());
  EXPECT_EQ(first->localScale(), Vector3::zero());
  EXPECT_TRUE(first->gameObject()->activeSelf()) << "hidden by scale, not deactivated";
  EXPECT_EQ(pool->Get(parent), first) << "reused";
  EXPECT_THROW(pool->Return(nullptr), ArgumentNullError);
}

struct Counting final : ISingleAction {
  int runs = 0;
  void Run() override { ++runs; }
};

TEST_F(BattleUtilitiesTest, OneShotActionsRunOnceAndRepeatingOnesUntilUnregistered) {
  Counting once, again;
  OneShotActionList::Register(&once);
  // A second registration of the same action is ignored, so the count stays at 1. The repeating
  // list does the same and also ignores null.
  OneShotActionList::Register(&once);
  EXPECT_EQ(OneShotActionList::GetInstance()->Count(), 1);
  RepeatingActionList::Register(nullptr);
  RepeatingActionList::Register(&again);
  RepeatingActionList::Register(&again);
  EXPECT_EQ(RepeatingActionList::GetInstance()->Count(), 1);
  driver.Frame();
  // The second frame separates the lists: the one-shot action stays at 1 run and its list is
  // empty, while the repeating one reaches 2.
  driver.Frame();
  EXPECT_EQ(once.runs, 1);
  EXPECT_EQ(OneShotActionList::GetInstance()->Count(), 0);
  EXPECT_EQ(again.runs, 2);
  // The action is a local of this test, so it has to leave the list before it goes out of scope.
  RepeatingActionList::Unregister(&again);
  RepeatingActionList::Unregister(nullptr);
  driver.Frame();
  EXPECT_EQ(again.runs, 2);
}

TEST_F(BattleUtilitiesTest, TheBattleMakesBothActionListsAndTakesThemAlongWhenItEnds) {
  BattleManager::Begin();
  ASSERT_TRUE(OneShotActionList::HasInstance());
  ASSERT_TRUE(RepeatingActionList::HasInstance());
  // The lists are components on the battle manager's own object, which ties their lifetime to the
  // battle: no Unregister is needed before End.
  EXPECT_EQ(OneShotActionList::GetInstance()->gameObject(), BattleManager::GetInstance()->gameObject());
  Counting again;
  RepeatingActionList::Register(&again);
  driver.Frame();
  EXPECT_EQ(again.runs, 1);
  BattleManager::End();
  EXPECT_FALSE(OneShotActionList::HasInstance());
  EXPECT_FALSE(RepeatingActionList::HasInstance());
}

TEST_F(BattleUtilitiesTest, DigestsAndTheConfiguredDeviceId) {
  // RFC 1321's test suite.
  EXPECT_EQ(DeviceUtil::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(DeviceUtil::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(DeviceUtil::Md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  // The raw digest starts with the byte that the hex form for the same input writes as its first
  // two digits, 90.
  EXPECT_EQ(DeviceUtil::Md5("abc")[0], 0x90);
  EXPECT_NO_THROW(DeviceUtil::Md5("caf\xC3\xA9"));
  // One case for each kind of malformed input: a sequence cut short, a byte UTF-8 never uses, an
  // overlong form and an encoded surrogate.
  for (const char* bad : {"\xC3", "\xFF", "\xC0\xAF", "\xED\xA0\x80"}) {
    EXPECT_THROW(DeviceUtil::Md5(bad), std::invalid_argument) << "not UTF-8";
  }
  // The identifier is process-wide, so the old one is kept and put back for later tests.
  const std::string before = DeviceUtil::GetDeviceId();
  engine::SystemInfo::SetDeviceUniqueIdentifier("test-device");
  EXPECT_EQ(DeviceUtil::GetDeviceId(), "test-device");
  engine::SystemInfo::SetDeviceUniqueIdentifier(before);
}

struct RecordingTimers final : TimerSystem {
  std::vector<ecs::EntityId> completed;
  void Complete(ecs::EntityId entity) override { completed.push_back(entity); }
};

TEST_F(BattleUtilitiesTest, CountdownsTimersAndTimedIdOrder) {
  driver.Frame(0.25);
  float left = 0.1f;
  // 0.1 - 0.25 = -0.15: the countdown does not stop at zero, and the new value is both stored and
  // returned.
  EXPECT_FLOAT_EQ(FrameTime::TickUnscaled(left), -0.15f);
  EXPECT_FLOAT_EQ(left, -0.15f);

  RecordingTimers timers;
  int calls = 0;
  EntityTimer timed{0, 0.4f, [&] { ++calls; }, ecs::EntityId{}};
  EntityTimer silent{0, 0.1f, nullptr, ecs::EntityId{}};
  timers.Tick(timed);
  timers.Tick(silent);
  EXPECT_EQ(calls, 0) << "0.25 of 0.4";
  // The second tick brings timed to 0.5, past its 0.4. The single completion is its own: silent
  // passed 0.1 on its first tick and was not completed.
  timers.Tick(timed);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(timers.completed.size(), 1u);
  timers.Tick(silent);
  EXPECT_FLOAT_EQ(silent.Elapsed, 0.5f) << "without a callback it keeps counting";
  EXPECT_EQ(timers.completed.size(), 1u);

  // The time decides first and the id only breaks a tie: at equal times 3 follows 1, but on the
  // next line the earlier time puts 3 in front.
  EXPECT_GT(TimedIdComparer::Compare({3, 1.5f}, {1, 1.5f}), 0);
  EXPECT_LT(TimedIdComparer::Compare({3, 1.0f}, {1, 1.5f}), 0);
  std::vector<TimedId> ids{{4, 2}, {2, 1}, {1, 1}};
  std::sort(ids.begin(), ids.end(), TimedIdComparer());
  EXPECT_EQ(ids[0].Id, 1);
  EXPECT_EQ(ids[2].Id, 4);
}

TEST_F(BattleUtilitiesTest, ALoopedEffectHandleTakesOnlyEffectObjects) {
  auto effect = std::make_shared<EffectObject>();
  LoopedEffectHandle handle(effect);
  EXPECT_TRUE(effect->GetLoop());
  EXPECT_EQ(handle.GetEffect(), effect);
  // An empty pointer is refused with an exception, so a handle that was constructed has an effect
  // to return.
  EXPECT_THROW(LoopedEffectHandle(std::shared_ptr<IEffect>()), std::invalid_argument);
}

}  // namespace
}  // namespace kestrel::battle
