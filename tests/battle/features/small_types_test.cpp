// The small battle records and helpers of the settings layer.

#include "battle/features/SmallTypes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "config/SampleTables.h"
#include "config/tables/setup_tables.gen.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Material.h"
#include "engine/Player.h"
#include "support/LogCapture.h"

namespace kestrel::settings {
namespace {

// Checks four small helpers one by one: the grouping and ordering of config rows, a shader
// property bound to an object, an entity id that is looked up late and then kept, and layer
// numbers found by name. The tests share no fixture, so each sets up the tables, player or layer
// names it needs. The row test fills its singleton from sample tables, and the layer test clears
// the global names it has set.
TEST(Table67GroupsTest, RowsSplitByKindAndOrderZeroComesLast) {
  config::testing::ScopedSampleTables tables;
  Table67Groups& groups = Table67Groups::GetInstance();
  // The groups are filled from the tables in force at this moment, so the sample tables must be
  // set before the call.
  groups.Fill();
  ASSERT_EQ(groups.KindOneRows().size(), 2u);
  ASSERT_EQ(groups.KindTwoRows().size(), 2u);  // kind 3 is left out
  EXPECT_EQ(groups.KindTwoRows()[0]->GetId(), 3);

  config::ConfigRow67 rows[3];
  // Orders 2, 0, 1 and a null row sort to null, 1, 2, 0: zero stands for no order and goes behind
  // the numbered rows.
  const int orders[] = {2, 0, 1};
  for (int i = 0; i < 3; ++i) rows[i].SetSortOrder(orders[i]);
  std::vector<const config::ConfigRow67*> list = {&rows[0], &rows[1], nullptr, &rows[2]};
  std::sort(list.begin(), list.end(),
            [](const auto* a, const auto* b) { return Table67Groups::CompareByOrder(a, b) < 0; });
  EXPECT_EQ(list[0], nullptr) << "null rows first";
  EXPECT_EQ(list[1]->GetSortOrder(), 1);
  EXPECT_EQ(list[2]->GetSortOrder(), 2);
  EXPECT_EQ(list[3]->GetSortOrder(), 0);
  // Equal inputs must compare as 0, nulls included, because std::sort requires that an element is
  // never less than itself.
  EXPECT_EQ(Table67Groups::CompareByOrder(nullptr, nullptr), 0);
  EXPECT_EQ(Table67Groups::CompareByOrder(&rows[0], nullptr), 1);
}

TEST(ShaderPropertyTargetTest, ANullTargetIsLoggedOnceAndStoresNothing) {
  engine::Player player;
  kestrel::testing::LogCapture log;
  ShaderPropertyTarget none(nullptr, "_Tint");
  EXPECT_FALSE(none.GetTarget());
  EXPECT_EQ(none.GetPropertyId(), 0);
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
  engine::Ref<engine::GameObject> object = engine::GameObject::Create("lamp");
  ShaderPropertyTarget lamp(object, "_Tint");
  EXPECT_EQ(lamp.GetTarget().get(), object.get());
  EXPECT_EQ(lamp.GetPropertyId(), engine::Shader::PropertyToID("_Tint"));
  // Still 1: the valid target has added no error.
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_FLOAT_EQ(ValueRecord{}.Value, -1);
}

TEST(ObjectIdProviderTest, NoIdUntilTheEntityHasOneThenItIsKept) {
  engine::Player player;
  engine::Ref<engine::GameObject> object = engine::GameObject::Create("crate");
  engine::Ref<ObjectIdProvider> provider = object->AddComponent<ObjectIdProvider>();
  EXPECT_EQ(provider->GetId(), std::nullopt) << "no entity behaviour";
  engine::Ref<ecs::EntityBehaviour> behaviour = object->AddComponent<ecs::EntityBehaviour>();
  // The empty answer given before the behaviour existed is not kept; the provider looks again at
  // each call until it finds an id.
  EXPECT_EQ(provider->GetId(), std::nullopt) << "no id yet";
  ecs::EntityWorldHost::AddComponentValue(behaviour->GetEntityRef(), ObjectId{ecs::PackedId{42}});
  ASSERT_TRUE(provider->GetId().has_value());
  EXPECT_EQ(*provider->GetId(), ecs::PackedId{42});
  // Changes the component behind the provider's back to show that the answer now comes from the
  // kept id.
  ecs::EntityWorldHost::GetComponentValue<ObjectId>(behaviour->GetEntityRef()).Id = ecs::PackedId{7};
  EXPECT_EQ(*provider->GetId(), ecs::PackedId{42}) << "kept";
}

TEST(LayerNumbersTest, SevenLayersByTheirNames) {
  engine::LayerMask::SetLayerName(8, "Character");
  engine::LayerMask::SetLayerName(12, "Prop");
  EXPECT_EQ(LayerNumbers::Get(0), 8);
  EXPECT_EQ(LayerNumbers::Get(6), 12);
  EXPECT_EQ(LayerNumbers::Get(1), -1) << "a name no layer has";
  // Valid indices run from 0 to 6, so 7 is the first one past the end and gives the same -1 as a
  // missing layer.
  EXPECT_EQ(LayerNumbers::Get(7), -1);
  // Layer names are global; clearing them keeps this test from affecting others.
  engine::LayerMask::SetLayerName(8, "");
  engine::LayerMask::SetLayerName(12, "");
}

}  // namespace
}  // namespace kestrel::settings
