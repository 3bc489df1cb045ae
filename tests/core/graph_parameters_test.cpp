// Graph parameters: names to ids, the owner's parameter, slot and changed
// stores, its tick order, the typed table and constant-or-bound floats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/animgraph/FloatValue.h"
#include "core/animgraph/GraphNode.h"
#include "core/animgraph/ParamName.h"
#include "core/animgraph/ParameterTable.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

TEST(ParamNameTest, NamesGetDenseIdsInOrderOfFirstUse) {
  // Ids are shared by the whole process and other tests may have used some, so the expectations
  // count from the next free id instead of 0.
  const int start = ParamName::NextId();
  EXPECT_EQ(ParamName::ToId("names.Speed"), start);
  EXPECT_EQ(ParamName::ToId("names.speed"), start + 1) << "case matters";
  EXPECT_EQ(ParamName::ToId("names.Turn"), start + 2);
  EXPECT_EQ(ParamName::ToId("names.Speed"), start);
  EXPECT_EQ(ParamName::ToId(""), -1);
  EXPECT_EQ(ParamName::NextId(), start + 3) << "an empty name uses no id";
  EXPECT_EQ(ParamName::None().Id, -1);
  EXPECT_FALSE(ParamName::None().IsValid());

  ParamName stored{"names.Turn", 99};  // as read from a file
  // The name decides, not the stored number: 99 is replaced by the id that "names.Turn" already
  // has, and the result is written back into the object.
  EXPECT_EQ(stored.ResolveId(), start + 2);
  EXPECT_EQ(stored.Id, start + 2);
  EXPECT_EQ(ParamName::FromName("names.Speed").Id, start);
}

TEST(GraphOwnerParametersTest, ReadsAreNeutralUntilWrittenAndWritesGrowTheStore) {
  GraphOwner owner;
  EXPECT_EQ(owner.GetFloat(3), 0.0f);
  EXPECT_EQ(owner.FloatCount(), 0);
  // The store is indexed by id, so writing id 40 makes it 41 entries long, ids 0 to 40. The gap
  // must read as 0.
  owner.SetFloat(40, 2.5f);
  EXPECT_EQ(owner.FloatCount(), 41);
  for (int id = 0; id < 40; ++id) ASSERT_EQ(owner.GetFloat(id), 0.0f) << id;
  EXPECT_EQ(owner.GetFloat(40), 2.5f);
  EXPECT_EQ(owner.IntCount(), 0) << "each kind has its own store";

  // Growing far past the first capacity keeps what was written.
  owner.SetInt(2, 7);
  owner.SetInt(500, 9);
  EXPECT_EQ(owner.GetInt(2), 7);
  EXPECT_EQ(owner.GetInt(499), 0);
  EXPECT_EQ(owner.GetInt(500), 9);

  owner.SetSlotFloat(5, 0.75f);
  owner.SetSlotInt(1, 4);
  EXPECT_EQ(owner.GetSlotFloat(5, -1.0f), 0.75f);
  // Slot 5 was the highest written, so slot 6 lies outside the store and the caller's default
  // comes back.
  EXPECT_EQ(owner.GetSlotFloat(6, -1.0f), -1.0f) << "the caller's default past the written slots";
  EXPECT_EQ(owner.GetSlotInt(1, -1), 4);
  EXPECT_FALSE(owner.HasChanged(5)) << "slots mark nothing";
  // Clearing zeroes the values but keeps the six slots 0 to 5. Slot 5 is therefore still inside
  // the store and reads 0, not the default -1.
  owner.ClearSlots();
  EXPECT_EQ(owner.GetSlotFloat(5, -1.0f), 0.0f) << "cleared, still in use";
  EXPECT_EQ(owner.SlotFloatCount(), 6);

  // A negative id (an empty name) is no parameter: ignored, logged once.
  kestrel::testing::LogCapture log;
  owner.SetFloat(-1, 3.0f);
  owner.SetInt(-1, 3);
  owner.SetSlotFloat(-1, 3.0f);
  EXPECT_EQ(owner.GetFloat(-1), 0.0f);
  EXPECT_EQ(owner.GetSlotInt(-1, 8), 8);
  EXPECT_FALSE(owner.HasChanged(-1));
  EXPECT_EQ(log.Count(engine::LogType::Error, "no parameter"), 1u) << log.Dump();
}

TEST(GraphOwnerParametersTest, ChangedFlagsLastOneTickInTheTickOrder) {
  GraphOwner owner;
  std::vector<std::string> order;
  // Each entry records whether parameter 3 counts as changed at that moment, as 1 or 0, followed
  // by the time step with six decimals.
  GraphUpdateCallback update = [&](float dt) { order.push_back("update " + std::to_string(owner.HasChanged(3)) + " " + std::to_string(dt)); };
  GraphUpdateCallback late = [&](float) { order.push_back("late " + std::to_string(owner.HasChanged(3))); };
  // late is added before update on purpose: the expected order then comes from the phases of the
  // tick, not from the order of registration.
  owner.AddLateUpdateCallback(&late);
  owner.AddUpdateCallback(&update);
  const int handle = owner.AddUpdated([&] { order.push_back("updated"); });
  EXPECT_EQ(owner.AddUpdated(nullptr), 0);

  owner.SetFloat(3, 0.0f);  // unchanged value, still a change
  EXPECT_TRUE(owner.HasChanged(3));
  owner.Tick(0.5f);
  EXPECT_EQ(order, (std::vector<std::string>{"updated", "update 1 0.500000", "late 1"}));
  // The flags are cleared after the late callbacks, so each phase of the tick still saw the
  // change.
  EXPECT_FALSE(owner.HasChanged(3));
  // Ids 0 to 3 make four entries. The tick resets the flags and leaves the length alone.
  EXPECT_EQ(owner.ChangedCount(), 4) << "the count stays";

  order.clear();
  owner.RemoveUpdated(handle);
  owner.Tick(0.25f);
  // No write came before this tick, so both callbacks see 0.
  EXPECT_EQ(order, (std::vector<std::string>{"update 0 0.250000", "late 0"}));
}

TEST(ParameterTableTest, WritesNeedARegisteredKeyOfTheSameKind) {
  // The table is one shared instance, so the test clears it at both ends to keep its keys away
  // from other tests.
  ParameterTable& table = ParameterTable::GetInstance();
  table.Clear();
  table.Register(1, ParameterKind::Int);
  table.Register(2, ParameterKind::Vector2);
  table.SetInt(1, 5);
  table.SetVector2(2, 1.5f, -2.0f);
  EXPECT_EQ(table.GetInt(1), 5);
  EXPECT_EQ(table.GetVector2(2), engine::Vector2(1.5f, -2.0f));
  // Key 1 was registered as Int. A write of another kind throws, while a write to an unregistered
  // key, as with 9 below, is logged and ignored.
  EXPECT_THROW(table.SetFloat(1, 2.0f), std::invalid_argument);
  EXPECT_EQ(table.GetInt(1), 5) << "a refused write changes nothing";

  kestrel::testing::LogCapture log;
  table.SetBool(9, true);
  EXPECT_EQ(log.Count(engine::LogType::Error, "9"), 1u) << log.Dump();
  EXPECT_FALSE(table.GetBool(9));
  EXPECT_EQ(table.GetFloat(1), 0.0f) << "another type reads as zero";
  table.ResetAll();
  EXPECT_EQ(table.GetInt(1), 0);
  table.Clear();
}

TEST(ParameterTableTest, ModuleShellWaitsOneFrameAndApplyAllGoesByKey) {
  ParameterTable& table = ParameterTable::GetInstance();
  // Init is stepped by hand as the engine would do it: the first MoveNext gives an empty wait, the
  // second reports the end.
  engine::EnumeratorPtr init = table.Init();
  ASSERT_TRUE(init);
  EXPECT_TRUE(init->MoveNext()) << "one empty wait";
  EXPECT_TRUE(init->Current().IsNull());
  EXPECT_FALSE(init->MoveNext());
  EXPECT_THROW(init->Reset(), engine::NotSupportedError);

  table.Clear();
  std::vector<int> applied;
  // The keys are added out of order, so the sorted result shows that ApplyAll goes by key and not
  // by insertion.
  for (int key : {30, 4, 17, -2}) {
    Parameter parameter = Parameter::Of(key);
    // The action holds a reference to the local vector, while the shared table lives on after the
    // test. The Clear at the end drops these actions before the vector goes away.
    parameter.SetApplyAction([&applied](const Parameter& p) { applied.push_back(std::any_cast<int>(p.GetBoxed())); });
    table.Add(key, std::move(parameter));
  }
  table.Add(8, 1.5f);  // no apply action: skipped
  table.ApplyAll();
  EXPECT_EQ(applied, (std::vector<int>{-2, 4, 17, 30}));
  table.Clear();
}

TEST(FloatValueTest, ConstantsStayAndBoundValuesFollowTheParameter) {
  GraphOwner owner;
  const FloatValue constant = 1.5f;
  const FloatValue bound = FloatValue::Bound("floats.Blend");
  EXPECT_EQ(constant.GetValue(owner), 1.5f);
  EXPECT_EQ(constant.Parameter.Id, -1);
  EXPECT_TRUE(bound.UseParameter);
  // Binding resolves the name to its id at once, and the same name gives the same id later.
  EXPECT_EQ(bound.Parameter.Id, ParamName::ToId("floats.Blend"));
  EXPECT_EQ(bound.GetValue(owner), 0.0f) << "never set: 0, not its constant";
  // The bound value is looked up in the owner on each read, so even a const FloatValue follows a
  // later write.
  owner.SetFloat(bound.Parameter.Id, 0.25f);
  EXPECT_EQ(bound.GetValue(owner), 0.25f);
}

}  // namespace
}  // namespace kestrel
