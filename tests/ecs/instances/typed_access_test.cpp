#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "../TestComponents.h"
#include "ecs/EntityWorldHost.h"
#include "support/LogCapture.h"

namespace kestrel::ecs {
namespace {

using namespace test;

struct Mark {};  // a tag
struct Pair {
  [[no_unique_address]] Mark a;
  [[no_unique_address]] Frozen b;
};
struct Nested {
  Mark only;
};
struct Wrapped {
  Nested inner;
};

class Base : public ComponentBase {
 public:
  int id = 0;
};
class Derived final : public Base {};

int32_t SlotOf(EntityWorld& w, EntityId e, int32_t type) { return w.FindRecord(e)->ValueSlots().Find(type); }

TEST(TypedAccess, TagsSetTheirBitAndNeverTouchAPool) {
  EntityWorld w;
  EntityId e = w.CreateEntity();
  w.AddComponentValue<Mark>(e);
  w.SetComponentValue<Pair>(e);
  const int32_t mark = ComponentTypeRegistry::IndexOf<Mark>();
  EXPECT_TRUE(w.HasComponent<Mark>(e));
  EXPECT_TRUE(w.HasComponent<Pair>(e));
  EXPECT_EQ(w.FindRecord(e)->ValueSlots().Size(), 0);
  w.RemoveComponentValue<Mark>(e);
  EXPECT_FALSE(w.HasComponent<Mark>(e));
  auto& pools = ComponentPoolBase::Pools();
  for (int32_t t : {mark, ComponentTypeRegistry::IndexOf<Pair>()})
    EXPECT_TRUE(static_cast<size_t>(t) >= pools.size() || pools[static_cast<size_t>(t)] == nullptr);
  // A tag has no value to read.
  EXPECT_THROW(w.GetComponentValue<Pair>(e), std::logic_error);
  bool exists = true;
  EXPECT_THROW(w.TryGetComponentValue<Pair>(e, exists), std::logic_error);

  EXPECT_TRUE(ComponentTypeRegistry::IsEmpty<Pair>());
  EXPECT_TRUE(ComponentTypeRegistry::IsEmpty<Wrapped>());
  EXPECT_FALSE(ComponentTypeRegistry::IsEmpty<Health>());
  EXPECT_FALSE(ComponentTypeRegistry::IsEmpty<int>());
}

TEST(TypedAccess, ValueAddsSetsAndSlots) {
  EntityWorld w;
  EntityId e = w.CreateEntity(), other = w.CreateEntity();
  const int32_t type = ComponentTypeRegistry::IndexOf<Health>();
  testing::LogCapture log;
  w.AddComponentValue(e, Health{1});
  w.AddComponentValue(e, Health{2});
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(w.GetComponentValue<Health>(e).hp, 1);

  const int32_t slot = SlotOf(w, e, type);
  w.SetComponentValue(e, Health{3});
  EXPECT_EQ(SlotOf(w, e, type), slot);
  EXPECT_EQ(w.GetComponentValue<Health>(e).hp, 3);
  w.GetComponentValue<Health>(e).hp = 4;  // written in place
  bool exists = false;
  EXPECT_EQ(w.TryGetComponentValue<Health>(e, exists).hp, 4);
  EXPECT_TRUE(exists);
  w.ReplaceComponentValue(e, Health{5});
  EXPECT_EQ(w.GetComponentValue<Health>(e).hp, 5);
  EXPECT_EQ(log.Errors(), 1u);

  // The released slot is the next one handed out, to any entity.
  w.RemoveComponentValue<Health>(e);
  w.AddComponentValue(other, Health{6});
  EXPECT_EQ(SlotOf(w, other, type), slot);
  EXPECT_EQ(log.Errors(), 1u);
}

TEST(TypedAccess, AbsentComponentsReadAsAScratchDefault) {
  EntityWorld w;
  EntityId e = w.CreateEntity();
  testing::LogCapture log;
  w.GetComponentValue<Health>(e).hp = 99;  // goes nowhere
  EXPECT_EQ(log.Errors(), 1u);
  bool exists = true;
  EXPECT_EQ(w.TryGetComponentValue<Health>(e, exists).hp, 0);
  EXPECT_FALSE(exists);
  EXPECT_EQ(w.GetComponentValue<Health>(e).hp, 0);
  EXPECT_EQ(log.Errors(), 2u);
  EXPECT_FALSE(w.HasComponent<Health>(e));

  // Replace and remove of an absent value log; the Try forms stay silent.
  w.ReplaceComponentValue(e, Health{1});
  w.RemoveComponentValue<Health>(e);
  EXPECT_EQ(log.Errors(), 4u);
  w.TryRemoveComponentValue<Health>(e);
  w.TryRemoveComponent<Label>(e);
  EXPECT_EQ(w.TryGetComponent<Label>(e), nullptr);
  EXPECT_EQ(log.Errors(), 4u);
  EXPECT_FALSE(w.HasComponent<Health>(e));
}

TEST(TypedAccess, ActiveEntitiesMoveGroupOnlyWhenABitChanges) {
  EntityWorld w;
  EntityId e = w.CreateEntity();
  w.AddComponentValue(e, Position{});
  EntityGroup* before = w.GroupOf(e);
  ASSERT_NE(before, nullptr);
  EXPECT_TRUE(before->Contains(e.Index));
  w.AddComponentValue(e, Velocity{});
  EntityGroup* moved = w.GroupOf(e);
  EXPECT_NE(moved, before);
  EXPECT_FALSE(before->Contains(e.Index));
  EXPECT_EQ(*moved->Mask(), (ComponentTypeRegistry::GetMask<Position, Velocity>()));

  const size_t groups = w.Groups().size();
  w.SetComponentValue(e, Velocity{1, 1});
  w.ReplaceComponentValue(e, Position{2, 2});
  w.TryRemoveComponentValue<Health>(e);
  EXPECT_EQ(w.GroupOf(e), moved);
  EXPECT_EQ(w.Groups().size(), groups);

  // An inactive entity changes only its record; it is filed on activation.
  w.Deactivate(e);
  w.AddComponentValue(e, Health{});
  w.RemoveComponentValue<Position>(e);
  EXPECT_EQ(w.GroupOf(e), nullptr);
  EXPECT_EQ(w.Groups().size(), groups);
  w.Activate(e);
  EXPECT_EQ(*w.GroupOf(e)->Mask(), (ComponentTypeRegistry::GetMask<Velocity, Health>()));
}

TEST(TypedAccess, ObjectsAreFiledUnderTheirOwnClass) {
  EntityWorld w;
  EntityId e = w.CreateEntity();
  testing::LogCapture log;
  auto first = std::make_shared<Label>("first");
  EXPECT_EQ(w.AddComponent(e, first), first.get());
  EXPECT_EQ(w.AddComponent(e, std::make_shared<Label>("second")), first.get());  // the old one
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(w.GetComponent<Label>(e)->text, "first");
  auto replaced = std::make_shared<Label>("third");
  EXPECT_EQ(w.SetComponent(e, replaced), replaced.get());
  EXPECT_EQ(w.GetComponent<Label>(e), replaced.get());

  EXPECT_EQ(w.AddComponent(e, std::shared_ptr<Label>()), nullptr);
  EXPECT_EQ(w.SetComponent(e, std::shared_ptr<Label>()), nullptr);
  EXPECT_EQ(log.Errors(), 3u);

  // Added as its base, found only as itself.
  std::shared_ptr<Base> derived = std::make_shared<Derived>();
  w.AddComponent(e, derived);
  EXPECT_EQ(w.TryGetComponent<Base>(e), nullptr);
  EXPECT_EQ(w.TryGetComponent<Derived>(e), derived.get());
  EXPECT_EQ(w.GetComponent<Base>(e), nullptr);
  EXPECT_EQ(log.Errors(), 4u);

  w.RemoveComponent<Label>(e);
  EXPECT_FALSE(w.HasComponent<Label>(e));
  w.RemoveComponent<Label>(e);
  EXPECT_EQ(log.Errors(), 5u);
}

TEST(TypedAccess, StaleIdsLogOnceAndChangeNothing) {
  EntityWorld& w = EntityWorldHost::GetWorld();
  EntityId e = w.CreateEntity();
  w.DestroyEntity(e);
  const size_t groups = w.Groups().size();
  bool exists = true;
  const std::function<void()> ops[] = {
      [&] { EntityWorldHost::AddComponentValue(e, Health{1}); },
      [&] { EntityWorldHost::SetComponentValue(e, Health{1}); },
      [&] { EntityWorldHost::GetComponentValue<Health>(e).hp = 3; },
      [&] { EntityWorldHost::TryGetComponentValue<Health>(e, exists); },
      [&] { EntityWorldHost::ReplaceComponentValue(e, Health{1}); },
      [&] { EntityWorldHost::RemoveComponentValue<Health>(e); },
      [&] { EntityWorldHost::TryRemoveComponentValue<Health>(e); },
      [&] { EntityWorldHost::AddComponent(e, std::make_shared<Label>()); },
      [&] { EntityWorldHost::SetComponent(e, std::make_shared<Label>()); },
      [&] { EntityWorldHost::GetComponent<Label>(e); },
      [&] { EntityWorldHost::TryGetComponent<Label>(e); },
      [&] { EntityWorldHost::RemoveComponent<Label>(e); },
      [&] { EntityWorldHost::TryRemoveComponent<Label>(e); },
  };
  for (size_t i = 0; i < std::size(ops); ++i) {
    testing::LogCapture log;
    ops[i]();
    EXPECT_EQ(log.Errors(), 1u) << "operation " << i;
  }
  EXPECT_FALSE(exists);
  testing::LogCapture log;
  EXPECT_EQ(EntityWorldHost::GetComponentValue<Health>(EntityId{}).hp, 0);
  EXPECT_FALSE(EntityWorldHost::HasComponent<Health>(e));
  EXPECT_EQ(w.Groups().size(), groups);
  log.Clear();
  EntityWorldHost::AddComponentValueWithChildren<Mark>(e);
  EXPECT_EQ(log.Errors(), 2u);
}

TEST(TypedAccess, WithChildrenReachesDirectChildrenOnly) {
  EntityWorld& w = EntityWorldHost::GetWorld();
  EntityId parent = w.CreateEntity(), child = w.CreateEntity(), other = w.CreateEntity(), grandchild = w.CreateEntity();
  EntityId lone = w.CreateEntity();
  auto list = std::make_shared<EntityChildren>();
  list->Items = {child, other};
  EntityWorldHost::AddComponent(parent, list);
  auto below = std::make_shared<EntityChildren>();
  below->Items = {grandchild};
  EntityWorldHost::AddComponent(child, below);
  EntityWorldHost::AddComponentValue<Mark>(other);

  testing::LogCapture log;
  EntityWorldHost::AddComponentValueWithChildren<Mark>(parent);
  EXPECT_EQ(log.Errors(), 1u);  // `other` had it already
  for (EntityId e : {parent, child, other}) EXPECT_TRUE(EntityWorldHost::HasComponent<Mark>(e));
  EXPECT_FALSE(EntityWorldHost::HasComponent<Mark>(grandchild));

  EntityWorldHost::AddComponentValueWithChildren<Mark>(lone);
  EXPECT_TRUE(EntityWorldHost::HasComponent<Mark>(lone));
  EXPECT_EQ(log.Errors(), 1u);
  for (EntityId e : {parent, child, other, grandchild, lone}) w.DestroyEntity(e);
}

}  // namespace
}  // namespace kestrel::ecs
