// Passes over groups through their value columns: the typed system walk, the
// free ForEach, and the record path kept for what the columns cannot serve.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestComponents.h"
#include "support/LogCapture.h"

namespace kestrel::ecs {
namespace {

using namespace test;

class Mover : public EntitySystem<Position, Velocity> {
 public:
  void ExecuteWith(EntityId, Position& p, Velocity& v) override { p.x += v.dx; }
};

// Hides its step from outside callers: served by the virtual walk.
class HiddenMover : public EntitySystem<Position, Velocity> {
  void ExecuteWith(EntityId, Position& p, Velocity&) override { p.y += 1; }
};

// Walks its groups itself.
int g_ownWalks = 0;
class OwnWalk : public EntitySystem<Health> {
 public:
  void ExecuteWith(EntityId, Health&) override {}
  void ExecuteGroup(EntityGroup&, int) override { ++g_ownWalks; }
};

TEST(GroupWalk, RegisteredSystemsGetTheTypedWalkUnlessTheyOptOut) {
  FreshSystemTypes fresh;
  EntitySystemTypes::Register<Mover>();
  EntitySystemTypes::Register<HiddenMover>();
  EntitySystemTypes::Register<OwnWalk>();
  EntityWorld w;
  ASSERT_EQ(w.Systems().size(), 3u);
  EXPECT_TRUE(w.Systems()[0]->HasGroupRunner());
  EXPECT_FALSE(w.Systems()[1]->HasGroupRunner());
  EXPECT_FALSE(w.Systems()[2]->HasGroupRunner());

  std::vector<EntityId> ids;
  for (int i = 0; i < 5; ++i) {
    ids.push_back(w.CreateEntity());
    w.AddComponentValue(ids.back(), Position{0, 0});
    w.AddComponentValue(ids.back(), Velocity{static_cast<float>(i), 0});
    w.AddComponentValue(ids.back(), Health{i});
  }
  w.RemoveComponentValue<Health>(ids[1]);  // another group, same systems
  w.RunSystems();
  w.RunSystems();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(w.GetComponentValue<Position>(ids[static_cast<size_t>(i)]).x, 2.0f * static_cast<float>(i)) << i;
    EXPECT_EQ(w.GetComponentValue<Position>(ids[static_cast<size_t>(i)]).y, 2.0f) << i;
  }
  EXPECT_EQ(g_ownWalks, 2);
}

// Removes components of entities later in the pass and adds to new ones; the
// values handed out stay the entity's own throughout.
std::vector<EntityId> g_order;
class Churn : public EntitySystem<Position, Health> {
 public:
  const ComponentBitSet& GetNoneOfMask() const override { return ComponentTypeRegistry::GetMask<Velocity>(); }
  void ExecuteWith(EntityId e, Position& p, Health& h) override {
    g_order.push_back(e);
    EXPECT_EQ(static_cast<int>(p.x), h.hp);
    if (h.hp == 0)
      for (size_t i = 2; i < targets.size(); i += 2) World()->RemoveComponentValue<Health>(targets[i]);
    if (h.hp == 1) {
      EntityId fresh = World()->CreateEntity();  // joins the group; seen next pass
      World()->AddComponentValue(fresh, Position{9, 0});
      World()->AddComponentValue(fresh, Health{9});
    }
    World()->SetComponentValue(e, Velocity{});  // moves this entity out; its references stay good
    p.y = 1;
  }
  static inline std::vector<EntityId> targets;
};

TEST(GroupWalk, ChangesDuringTheTypedWalkAreSafe) {
  FreshSystemTypes fresh;
  EntitySystemTypes::Register<Churn>();
  EntityWorld w;
  Churn::targets.clear();
  for (int i = 0; i < 8; ++i) {
    EntityId e = w.CreateEntity();
    w.AddComponentValue(e, Position{static_cast<float>(i), 0});
    w.AddComponentValue(e, Health{i});
    Churn::targets.push_back(e);
  }
  ASSERT_TRUE(w.Systems()[0]->HasGroupRunner());
  w.RunSystems();
  std::vector<EntityId> expected = {Churn::targets[0], Churn::targets[1], Churn::targets[3], Churn::targets[5],
                                    Churn::targets[7]};
  EXPECT_EQ(g_order, expected);
  for (EntityId e : expected) EXPECT_EQ(w.GetComponentValue<Position>(e).y, 1);
  for (size_t i = 2; i < 8; i += 2) EXPECT_EQ(w.GetComponentValue<Position>(Churn::targets[i]).y, 0);
  g_order.clear();
  w.RunSystems();  // the five left with Velocity; the one made last pass is seen now
  ASSERT_EQ(g_order.size(), 1u);
  EXPECT_EQ(w.GetComponentValue<Health>(g_order.back()).hp, 9);
}

TEST(GroupWalk, ForEachCoversEverySupersetGroupAndNests) {
  EntityWorld w;
  std::vector<EntityId> ids;
  for (int i = 0; i < 6; ++i) {
    ids.push_back(w.CreateEntity());
    w.AddComponentValue(ids.back(), Position{});
    if (i % 2) w.AddComponentValue(ids.back(), Velocity{1, 1});
    if (i % 3 == 0) w.AddComponentValue(ids.back(), Frozen{});
  }
  w.AddComponentValue(w.CreateEntity(), Velocity{});  // no Position: not visited

  int visits = 0;
  ForEach<Position>(w, [&](EntityId e, Position& p) {
    ++visits;
    p.x = static_cast<float>(e.Index);
    // A nested walk over other groups, and a removal in this walk's group:
    // the outer walk skips it and compacts only when it ends.
    ForEach<Velocity, Position>(w, [&](EntityId, Velocity& v, Position&) { v.dx += 1; });
    if (e == ids[0]) w.DestroyEntity(ids[3]);
  });
  EXPECT_EQ(visits, 5);
  EXPECT_FALSE(w.IsAlive(ids[3]));
  for (EntityGroup* g : w.Groups()) {
    EXPECT_FALSE(g->Iterating());
    EXPECT_TRUE(std::none_of(g->Entities().begin(), g->Entities().end(), [](int32_t i) { return i < 0; }));
  }
  for (size_t i : {0u, 1u, 2u, 4u, 5u}) EXPECT_EQ(w.GetComponentValue<Position>(ids[i]).x, static_cast<float>(ids[i].Index));
  EXPECT_EQ(w.GetComponentValue<Velocity>(ids[1]).dx, 6);  // once per outer visit
}

class CountHealth : public EntitySystem<Health> {
 public:
  void ExecuteWith(EntityId, Health& h) override { ++h.hp; }
};

// A value type's bit set without a slot (a record changed behind the typed
// operations): the walk must not read a missing address.
TEST(GroupWalk, MemberWithoutAValueTakesTheRecordPath) {
  FreshSystemTypes fresh;
  EntitySystemTypes::Register<CountHealth>();
  EntityWorld w;
  EntityId good = w.CreateEntity();
  w.AddComponentValue(good, Health{1});
  EntityId odd = w.CreateEntity();
  EntityRecord* record = w.FindRecord(odd);
  EntityGroup* before = w.GroupOf(odd);
  const int version = record->Mask().Version();
  record->Mask().Set(ComponentTypeRegistry::IndexOf<Health>(), true);
  w.MoveEntity(before, version, record->Mask(), odd);
  EntityGroup* g = w.GroupOf(odd);
  ASSERT_EQ(g, w.GroupOf(good));
  EXPECT_EQ(g->UnresolvedCount(), 1);
  testing::LogCapture log;
  w.RunSystems();
  EXPECT_EQ(w.GetComponentValue<Health>(good).hp, 2);
  EXPECT_EQ(log.Count("is stored"), 1u);  // reported, the process goes on
  w.DestroyEntity(odd);
  EXPECT_EQ(g->UnresolvedCount(), 0);
  w.RunSystems();
  EXPECT_EQ(w.GetComponentValue<Health>(good).hp, 3);
}

// Entities made together sit side by side in their pools and are walked as
// runs; removals inside a run during the walk, and swaps that break the runs
// afterwards, must still give each entity only its own values.
TEST(GroupWalk, RunsOfNeighbouringValuesFollowMembership) {
  EntityWorld w;
  std::vector<EntityId> ids;
  for (int i = 0; i < 8; ++i) {
    ids.push_back(w.CreateEntity());
    w.AddComponentValue(ids.back(), Position{0, 0});
    w.AddComponentValue(ids.back(), Velocity{static_cast<float>(i + 1), 0});
  }
  EntityGroup* g = w.GroupOf(ids[0]);
  auto covered = [&] {
    int next = 0;
    for (const EntityGroup::Run& r : g->Runs()) {
      EXPECT_EQ(r.start, next);
      EXPECT_GT(r.count, 0);
      next += r.count;
    }
    return next;
  };
  EXPECT_EQ(covered(), 8);
  EXPECT_LT(g->Runs().size(), 8u);  // some members share a run

  auto step = [&](EntityId e, Position& p, Velocity& v) {
    p.x += v.dx;
    if (e == ids[4]) {
      w.DestroyEntity(ids[5]);
      w.RemoveComponentValue<Velocity>(ids[6]);
    }
  };
  ForEach<Position, Velocity>(w, step);
  EXPECT_EQ(w.GetComponentValue<Position>(ids[6]).x, 0);  // left before its turn
  EXPECT_EQ(covered(), 6);
  w.DestroyEntity(ids[2]);  // the last member fills its place inside a run
  EXPECT_EQ(covered(), 5);
  ForEach<Position, Velocity>(w, step);
  for (size_t i : {0u, 1u, 3u, 4u, 7u}) EXPECT_EQ(w.GetComponentValue<Position>(ids[i]).x, 2.0f * static_cast<float>(i + 1)) << i;
  EXPECT_EQ(w.GetComponentValue<Position>(ids[6]).x, 0);
}

}  // namespace
}  // namespace kestrel::ecs
