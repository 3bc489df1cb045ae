// The server's timed effects on battle objects become buff commands of the
// facade, timed when they run.
#include <gtest/gtest.h>

#include <string>

#include "battle/buffs/BuffSet.h"
#include "battle/buffs/BuffTables.h"
#include "battle/routing/RelayAgents.h"
#include "core/PackedIdUtil.h"

namespace kestrel::battle::testing {
namespace {

// A battle object whose buffs the tests read straight from the member; GetBuffSet hands out the
// address of that same set.
struct Owner final : IBattleObject {
  explicit Owner(uint64_t id) : id(id) { object = engine::GameObject::Create("owner"); }
  ecs::PackedId GetId() const override { return id; }
  BuffSet* GetBuffSet() override { return &buffs; }
  engine::Ref<engine::GameObject> GetGameObject() const override { return object; }
  engine::Ref<engine::Transform> GetTransform() const override { return object->transform(); }
  ecs::PackedId id;
  BuffSet buffs;
  engine::Ref<engine::GameObject> object;
};

class TimedEffectTest : public RoutedBattle {
 protected:
  // The buff tables hold rows 5 and 6, the two config ids that the effects name.
  TimedEffectTest() : tables({{5, {0, nullptr}}, {6, {0, nullptr}}}) { Context().AddBuffOwner(&owner); }
  ~TimedEffectTest() override { Session().ClearTimeline(); }
  // The milliseconds go into the message as they are; turning them into seconds is left to the
  // code under test.
  static net::BattleData28 Effect(uint64_t target, uint32_t kind, uint32_t key, float value, float ms) {
    net::BattleData28 e;
    e.ObjectId.value = target;
    e.Field2.SetValue(kind);
    e.Field3.SetValue(key);
    e.Field4.value = value;
    e.Field5.value = ms;
    return e;
  }
  ScopedBuffTables tables;
  Owner owner{PackedIdUtil::ComposeKindOwner(3, 1)};
};

TEST_F(TimedEffectTest, AStartIsTimedWhenItRunsAndAStopOrSwapEndsIt) {
  net::BattleMessage470 start;
  start.Data.Field1 = Effect(owner.id.value, 21, 5, 0.5f, 1500);
  // The clock is set before the send so that the start time is known: the buff must carry 12 as
  // its start and 1500 / 1000 = 1.5 as its duration.
  LiveAt(12);
  Send(start);
  const Buff* buff = owner.buffs.Find(21);
  ASSERT_NE(buff, nullptr);
  EXPECT_EQ(buff->GetData().ConfigId, 5);
  EXPECT_FLOAT_EQ(buff->GetData().StartTime, 12.0f) << "the session time when it ran";
  EXPECT_FLOAT_EQ(buff->GetData().Duration, 1.5f);
  EXPECT_FLOAT_EQ(buff->GetData().StartValue, 0.5f);

  net::BattleMessage472 update;
  update.Data.Field1 = Effect(owner.id.value, 21, 6, 1.0f, 3000);
  Send(update);
  // The buff is looked up again, as the pointer from the start need not survive the update. Kind
  // 21 now has config 6 in place of 5.
  EXPECT_EQ(owner.buffs.Find(21)->GetData().ConfigId, 6);

  // A swap stops one kind and starts another, each with its own target, so the two halves can
  // succeed or fail separately.
  net::BattleMessage473 swap;
  swap.Data.Field1.Field1.value = 0x999;  // no such target
  swap.Data.Field1.Field2.SetValue(21);
  swap.Data.Field2 = Effect(owner.id.value, 22, 5, 0, 1000);
  Send(swap);
  EXPECT_TRUE(owner.buffs.Contains(21)) << "the unknown stop target stops nothing";
  EXPECT_TRUE(owner.buffs.Contains(22)) << "and the new effect still starts";

  net::BattleMessage471 stop;
  stop.Data.Field1.Field1.value = owner.id.value;
  stop.Data.Field1.Field2.SetValue(21);
  Send(stop);
  EXPECT_FALSE(owner.buffs.Contains(21));

  net::BattleMessage470 elsewhere;
  elsewhere.Data.Field1 = Effect(0x777, 23, 5, 0, 1000);
  Send(elsewhere);
  EXPECT_FALSE(owner.buffs.Contains(23)) << "an unknown target";
}

}  // namespace
}  // namespace kestrel::battle::testing
