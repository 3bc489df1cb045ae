/*
 * Checks the entity world through the ids, values and groups it hands out. An id pairs an index
 * with a version, so an old id stops working when its index is reused. A placed entity sits in the
 * one group for its exact mask, and adding or removing a component moves it. Value storage lies in
 * pools shared by all worlds, so tests on it compare counts before and after. The last test goes
 * through the static front of the process-wide world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "TestComponents.h"
#include "ecs/EntityWorld.h"
#include "ecs/EntityWorldHost.h"
#include "support/LogCapture.h"

namespace kestrel::ecs {
namespace {

using namespace test;

// Returns a sorted copy so that tests do not depend on the order inside a group. A missing group
// and an empty one both give an empty list.
std::vector<int32_t> Members(EntityWorld& w, const ComponentBitSet& mask) {
  EntityGroup* g = w.GetGroup(mask);
  if (!g) return {};
  std::vector<int32_t> v = g->Entities();
  std::sort(v.begin(), v.end());
  return v;
}

TEST(EntityWorld, IdsAreVersionedAndIndicesReusedOldestFirst) {
  EntityWorld w;
  EntityId first = w.CreateEntity();
  // The version fills the upper 32 bits and the index the lower ones: index 0 with version 1 is 1
  // << 32.
  EXPECT_EQ(first.Value(), uint64_t{1} << 32);
  w.DestroyEntity(first);
  EntityId again = w.CreateEntity();
  EXPECT_EQ(again.Index, 0);
  // The version moves on at destruction and again at reuse, from 1 to 2 to 3, so an index in use
  // has an odd version.
  EXPECT_EQ(again.Version, 3);
  EXPECT_FALSE(w.IsAlive(first));
  w.DestroyEntity(first);  // stale: nothing
  EXPECT_TRUE(w.IsAlive(again));

  // Indices 1 to 6 are new. Then 3 and 5 are freed and come back in that order, and only when none
  // is left is the unused index 7 taken.
  for (int i = 1; i < 7; ++i) w.CreateEntity();
  w.DestroyEntity(EntityId{3, 1});
  w.DestroyEntity(EntityId{5, 1});
  EXPECT_EQ(w.CreateEntity().Index, 3);
  EXPECT_EQ(w.CreateEntity().Index, 5);
  EXPECT_EQ(w.CreateEntity().Index, 7);

  // In turn: a version never given out, a negative index, an index past the end, the version index
  // 3 had before its reuse, and one above its present version 3.
  for (EntityId bad : {EntityId{0, 0}, EntityId{-1, 1}, EntityId{1000, 1}, EntityId{3, 1}, EntityId{3, 4}})
    EXPECT_FALSE(w.IsAlive(bad)) << bad.Index << "/" << bad.Version;
  EXPECT_EQ(EntityId::FromValue(again.Value()), again);
}

TEST(EntityWorld, DeadIdsAreReportedAndChangeNothing) {
  EntityWorld w;
  EntityId e = w.CreateEntity();
  w.DestroyEntity(e);
  testing::LogCapture log;
  EXPECT_EQ(w.GetRecord(e), nullptr);
  w.AddComponentValue(e, Health{5});
  w.RemoveComponentValue<Health>(e);
  // One error each for the record lookup, the add and the remove.
  EXPECT_EQ(log.Errors(), 3u);
  // A read on a dead id still returns a usable default value.
  EXPECT_EQ(w.GetComponentValue<Health>(e).hp, 0);
  w.Activate(e);
  w.Deactivate(e);
  EXPECT_TRUE(w.Groups().empty());
}

TEST(EntityWorld, GroupsFollowTheMask) {
  EntityWorld w;
  EntityId e = w.CreateEntity();
  EXPECT_EQ(w.GroupOf(e), nullptr);  // not placed before its first change
  w.AddComponentValue(e, Position{1, 2});
  EXPECT_EQ(Members(w, ComponentTypeRegistry::GetMask<Position>()), std::vector<int32_t>{0});
  w.AddComponentValue(e, Velocity{3, 4});
  // Groups match the mask exactly. With Velocity added, the entity leaves the Position group,
  // although it still has a Position.
  EXPECT_TRUE(Members(w, ComponentTypeRegistry::GetMask<Position>()).empty());
  EXPECT_EQ(Members(w, ComponentTypeRegistry::GetMask<Position, Velocity>()), std::vector<int32_t>{0});

  // Overwriting a value does not move the mask version or the group.
  EntityGroup* g = w.GroupOf(e);
  int v = w.GetRecord(e)->Mask().Version();
  w.SetComponentValue(e, Velocity{9, 9});
  EXPECT_EQ(w.GetRecord(e)->Mask().Version(), v);
  EXPECT_EQ(w.GroupOf(e), g);
  EXPECT_EQ(w.GetComponentValue<Velocity>(e).dx, 9);

  w.RemoveComponentValue<Position>(e);
  EXPECT_EQ(Members(w, ComponentTypeRegistry::GetMask<Velocity>()), std::vector<int32_t>{0});
  // One group for each mask the entity has had: Position, then both, then Velocity.
  EXPECT_EQ(w.Groups().size(), 3u);  // empty groups stay registered

  // A second add of a present type is refused.
  testing::LogCapture log;
  w.AddComponentValue(e, Velocity{1, 1});
  EXPECT_EQ(log.Count("already has component"), 1u);
  // The old value survives the refused add; SetComponentValue is the call that overwrites.
  EXPECT_EQ(w.GetComponentValue<Velocity>(e).dx, 9);
}

TEST(EntityWorld, DeactivatedEntitiesChangeWithoutJoiningGroups) {
  EntityWorld w;
  EntityId e = w.CreateEntity();
  w.AddComponentValue(e, Position{});
  // Deactivating takes the entity out of its group but leaves its record open to changes.
  // Activating places it by the mask it has then, here Health alone, not by the one it left with.
  w.Deactivate(e);
  EXPECT_EQ(w.GroupOf(e), nullptr);
  w.AddComponentValue(e, Health{3});
  w.RemoveComponentValue<Position>(e);
  EXPECT_EQ(w.GroupOf(e), nullptr);
  EXPECT_EQ(w.GetComponentValue<Health>(e).hp, 3);
  w.Activate(e);
  EXPECT_EQ(Members(w, ComponentTypeRegistry::GetMask<Health>()), std::vector<int32_t>{0});
  w.Activate(e);  // already active: nothing
  // A second insertion would list the entity twice and make the size 2.
  EXPECT_EQ(w.GroupOf(e)->Size(), 1);
}

// Covers the kinds that differ in storage: a tag is only a bit in the mask, a value takes a pool
// slot, and an object is held through a shared pointer.
TEST(EntityWorld, ComponentKinds) {
  EntityWorld w;
  EntityId e = w.CreateEntity();
  w.AddComponentValue(e, Frozen{});
  EXPECT_TRUE(w.HasComponent<Frozen>(e));
  auto label = std::make_shared<Label>("crate");
  EXPECT_EQ(w.AddComponent(e, label), label.get());
  EXPECT_EQ(w.GetComponent<Label>(e), label.get());
  EntityRecord& r = *w.GetRecord(e);
  EXPECT_EQ(r.ValueSlots().Size(), 0);  // a tag has no storage
  EXPECT_EQ(r.GetComponentObject(ComponentTypeRegistry::IndexOf<Label>()), label.get());
  try {
    r.GetComponentObject(ComponentTypeRegistry::IndexOf<Frozen>());
    FAIL();
  } catch (const std::out_of_range& ex) {
    // The message carries the index of the type asked for.
    EXPECT_NE(std::string(ex.what()).find(std::to_string(ComponentTypeRegistry::IndexOf<Frozen>())), std::string::npos);
  }
  EXPECT_THROW(r.GetComponentValue<Frozen>(), std::logic_error);
  w.RemoveComponent<Label>(e);
  EXPECT_EQ(w.TryGetComponent<Label>(e), nullptr);
  // Only the local pointer is left, so the record gave up its share on removal.
  EXPECT_EQ(label.use_count(), 1);
  // A tag type never gets a pool.
  for (int i = 0; i < 100; ++i) w.AddComponentValue(w.CreateEntity(), Frozen{});
  auto& pools = ComponentPoolBase::Pools();
  size_t tag = static_cast<size_t>(ComponentTypeRegistry::IndexOf<Frozen>());
  // The pool list may be too short to have an entry for the tag, so its size is tested before the
  // element is read.
  EXPECT_TRUE(tag >= pools.size() || pools[tag] == nullptr);
}

TEST(EntityWorld, MissingComponentReadsCannotCorruptLaterReads) {
  EntityWorld w;
  EntityId e = w.CreateEntity();
  testing::LogCapture log;
  w.GetComponentValue<Health>(e).hp = 42;  // a stray write through the missing-component value
  // The reference for a missing component is good for one read only: the 42 written through it
  // shows neither in the next read nor in the pool's default.
  EXPECT_EQ(w.GetComponentValue<Health>(e).hp, 0);
  EXPECT_EQ(ComponentPool<Health>::Default().hp, 0);
  EXPECT_EQ(log.Count("has no component"), 2u);
}

TEST(EntityWorld, DestroyFreesValueSlotsOnce) {
  // The pools outlive every world: count from what they hold once a is made.
  EntityWorld w;
  EntityId a = w.CreateEntity();
  w.AddComponentValue(a, Health{1});
  w.AddComponentValue(a, Position{});
  // Taken after both adds, so that the slots they use, and any the pools set up for them, are
  // already counted.
  const size_t heldHealth = ComponentPool<Health>::Instance().FreeSlotCount();
  const size_t heldPosition = ComponentPool<Position>::Instance().FreeSlotCount();
  w.DestroyEntity(a);
  w.DestroyEntity(a);
  // Destroying twice frees one slot, not two, because the id is stale by the second call. Freeing
  // a slot twice would let two entities share it.
  EXPECT_EQ(ComponentPool<Health>::Instance().FreeSlotCount(), heldHealth + 1);
  EXPECT_EQ(ComponentPool<Position>::Instance().FreeSlotCount(), heldPosition + 1);
  testing::LogCapture log;
  // RecordAt goes by index and skips the version check, so this reaches the record's own guard.
  w.RecordAt(a.Index).Release();  // a released record cannot be released again
  EXPECT_EQ(log.Count("released twice"), 1u);
  EXPECT_EQ(ComponentPool<Health>::Instance().FreeSlotCount(), heldHealth + 1);
  // A slot comes back to the next entity, which reads its own value.
  EntityId b = w.CreateEntity();
  w.AddComponentValue(b, Health{7});
  // Back to the earlier count: the new entity took the freed slot.
  EXPECT_EQ(ComponentPool<Health>::Instance().FreeSlotCount(), heldHealth);
  EXPECT_EQ(w.GetComponentValue<Health>(b).hp, 7);
}

TEST(EntityWorld, ClearKillsOldIdsAndKeepsVersions) {
  EntityWorld w;
  EntityId a = w.CreateEntity();
  EntityId b = w.CreateEntity();
  w.AddComponentValue(a, Health{1});
  w.AddComponentValue(b, Health{2});
  w.DestroyEntity(b);
  // The pointer is used after Clear. The group is emptied and unregistered but not deleted, and
  // the same mask brings the same object back.
  EntityGroup* g = w.GroupOf(a);
  w.Clear();
  EXPECT_FALSE(w.IsAlive(a));
  EXPECT_EQ(g->Size(), 0);
  EXPECT_TRUE(w.Groups().empty());
  EXPECT_EQ(w.FreeIndexCount(), 0u);
  EntityId c = w.CreateEntity();
  EntityId d = w.CreateEntity();
  EXPECT_EQ(c.Index, 0);
  // Clear ends the life of a, taking version 1 to 2, and reuse makes it 3. Entity b was already
  // destroyed at version 2 and is not moved on twice, so it also returns with 3.
  EXPECT_EQ(c.Version, 3);
  EXPECT_EQ(d.Index, 1);
  EXPECT_EQ(d.Version, 3);
  EXPECT_FALSE(w.IsAlive(a));
  w.AddComponentValue(c, Health{5});
  EXPECT_EQ(w.GroupOf(c), g);  // the kept group is registered again
  EXPECT_EQ(w.Groups().size(), 1u);
}

// Property check against a plain model: after any sequence of operations,
// every active entity sits exactly in the group of its mask.
TEST(EntityWorld, GroupsMatchAReferenceModel) {
  EntityWorld w;
  std::vector<EntityId> ids;
  // A fixed seed and wrapping 32-bit arithmetic repeat the same sequence on every run, so a
  // failure can be reproduced.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int step = 0; step < 4000; ++step) {
    uint32_t r = next();
    if (ids.empty() || r % 10 == 0) {
      ids.push_back(w.CreateEntity());
      continue;
    }
    // Destroyed ids stay in the list, so later steps also try operations on dead entities. The
    // entity and the operation are picked from different shifts of the same number.
    EntityId e = ids[(r >> 8) % ids.size()];
    switch ((r >> 4) % 9) {
      case 0: w.SetComponentValue(e, Position{}); break;
      case 1: if (w.HasComponent<Position>(e)) w.RemoveComponentValue<Position>(e); break;
      case 2: w.SetComponentValue(e, Health{}); break;
      case 3: if (w.HasComponent<Health>(e)) w.RemoveComponentValue<Health>(e); break;
      case 4: w.SetComponentValue(e, Frozen{}); break;
      case 5: if (w.HasComponent<Frozen>(e)) w.RemoveComponentValue<Frozen>(e); break;
      case 6: w.Deactivate(e); break;
      case 7: w.Activate(e); break;
      case 8: w.DestroyEntity(e); break;
    }
  }
  size_t placed = 0;
  for (EntityId e : ids) {
    EntityRecord* r = w.FindRecord(e);
    if (!r) continue;
    EntityGroup* g = w.GroupOf(e);
    if (!r->Active()) {
      EXPECT_EQ(g, nullptr);
      continue;
    }
    if (!g) continue;  // never placed
    ++placed;
    EXPECT_TRUE(*g->Mask() == r->Mask());
    // Exactly once: neither missing nor listed twice.
    EXPECT_EQ(std::count(g->Entities().begin(), g->Entities().end(), e.Index), 1);
    // The group's value columns point at the entity's own values.
    auto at = std::find(g->Entities().begin(), g->Entities().end(), e.Index) - g->Entities().begin();
    int pc = g->ColumnOf(ComponentTypeRegistry::IndexOf<Position>());
    int hc = g->ColumnOf(ComponentTypeRegistry::IndexOf<Health>());
    EXPECT_EQ(pc >= 0, r->HasComponent<Position>());
    EXPECT_EQ(hc >= 0, r->HasComponent<Health>());
    EXPECT_EQ(g->ColumnOf(ComponentTypeRegistry::IndexOf<Frozen>()), -1);  // tags have no column
    if (pc >= 0) {
      // Compares addresses, not values, since equal defaults would hide a column that points at
      // another entity's slot.
      EXPECT_EQ(g->Address(static_cast<int>(at), pc), &r->GetComponentValue<Position>());
    }
    if (hc >= 0) {
      EXPECT_EQ(g->Address(static_cast<int>(at), hc), &r->GetComponentValue<Health>());
    }
  }
  size_t total = 0;
  for (EntityGroup* g : w.Groups()) total += static_cast<size_t>(g->Size());
  // The loop above starts from live entities and cannot see leftovers. Equal totals show that no
  // group still lists a dead or inactive one.
  EXPECT_EQ(total, placed);
  // Guards against passing without having checked any entity.
  EXPECT_GT(placed, 0u);
}

TEST(EntityWorldHost, StaticApiUsesTheProcessWorld) {
  EXPECT_FALSE(EntityWorldHost::IsAlive(EntityId{0, 1}));  // not made yet, or no such entity
  EntityId e = EntityWorldHost::GetWorld().CreateEntity();
  EXPECT_TRUE(EntityWorldHost::HasInstance());
  EXPECT_TRUE(EntityWorldHost::IsAlive(e));
  // Setting a component the entity does not have yet adds it, which also places the entity in a
  // group.
  EntityWorldHost::SetComponentValue(e, IdIndexPair(PackedId(77), 0));
  EXPECT_EQ(EntityWorldHost::GetComponentValue<IdIndexPair>(e).GetId(), PackedId(77));
  EntityWorldHost::Deactivate(e);
  EXPECT_EQ(EntityWorldHost::GetWorld().GroupOf(e), nullptr);
  EntityWorldHost::Activate(e);
  EXPECT_NE(EntityWorldHost::GetWorld().GroupOf(e), nullptr);
  // This world outlives the test, so it is emptied for whatever runs next in the process.
  EntityWorldHost::Instance().Clear();
  EXPECT_FALSE(EntityWorldHost::IsAlive(e));
}

}  // namespace
}  // namespace kestrel::ecs
