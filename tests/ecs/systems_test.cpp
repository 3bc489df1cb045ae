/*
 * Exercises how systems are ordered, matched to entities and run. Building a world resolves the
 * registered types and their before and after rules into one order and fixes the list, so tests
 * that register systems first make a FreshSystemTypes and only then register and build. The
 * systems here leave their traces in globals or in component values, which the tests read after
 * RunSystems. The graph tests cover the sort alone, without any world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TestComponents.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/SystemOrder.h"
#include "support/LogCapture.h"

namespace kestrel::ecs {
namespace {

using namespace test;

// Shared by all the Named systems, since the world creates them itself and a test has no chance to
// hand them a local list.
std::vector<std::string> g_runs;

// The number makes each instantiation a distinct system type and is also what it records, once for
// each entity it visits.
template <int N>
class Named : public EntitySystem<Health> {
 public:
  void ExecuteWith(EntityId, Health&) override { g_runs.push_back(std::to_string(N)); }
};
using A = Named<1>;
using B = Named<2>;
using C = Named<3>;
using D = Named<4>;

// Gives a mask but no execute step; registration accepts the type, yet no world can create an
// instance of it.
class AbstractSystem : public EntitySystem<> {
 public:
  const ComponentBitSet& GetAllOfMask() const override { return ComponentTypeRegistry::EmptyMask(); }
};

// One entity with Health gives each Named system exactly one visit, so the recorded list is the
// system order itself. The rules are resolved while the world is constructed, so anything they log
// appears during this call.
std::vector<std::string> SystemRunOrder() {
  EntityWorld w;
  w.AddComponentValue(w.CreateEntity(), Health{});
  g_runs.clear();
  w.RunSystems();
  return g_runs;
}

// Graph-level order cases, with edges as the registration scan makes them:
// "X before S" is AddEdge(X, S), "S after X" is AddEdge(S, X).
TEST(SystemOrderGraph, DepthFirstOrder) {
  struct Case {
    const char* name;
    // The first name depends on the second, so the second comes out first: the edge {"A", "B"}
    // yields B, then A.
    std::vector<std::pair<std::string, std::string>> edges;  // second empty: node only
    std::vector<std::string> expected;
  };
  // The sort walks nodes in the order they were first seen and emits a node's dependencies before
  // the node. In "A after C", A is seen first but needs C, so C and A come out, then D.
  const Case cases[] = {
      {"no rules keeps insertion order", {{"A", ""}, {"B", ""}, {"C", ""}}, {"A", "B", "C"}},
      {"B before A", {{"A", ""}, {"A", "B"}}, {"B", "A"}},
      {"A before B", {{"B", "A"}, {"B", ""}}, {"A", "B"}},
      {"A after C", {{"A", "C"}, {"C", ""}, {"D", ""}}, {"C", "A", "D"}},
      {"dependencies in edge order", {{"X", "C"}, {"X", "B"}, {"B", ""}}, {"C", "B", "X"}},
  };
  for (const Case& c : cases) {
    SystemOrderGraph<std::string> graph;
    for (const auto& [a, b] : c.edges) graph.AddEdge(a, b.empty() ? nullptr : &b);
    // Starts with an entry that is in no graph, to show that the sort replaces the contents of the
    // vector instead of appending to them.
    std::vector<std::string> out{"junk"};
    graph.SortInto(out);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(SystemOrderGraph, CycleIsAnArgumentErrorNamingTheCycle) {
  SystemOrderGraph<std::string> graph;
  graph.AddEdge("A", "B");
  graph.AddEdge("B", "C");
  graph.AddEdge("C", "A");
  std::vector<std::string> out{"kept"};
  try {
    // The function turns a node into the text used for it in the error message.
    graph.SortInto(out, [](const std::string& s) { return s; });
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("A -> B -> C -> A"), std::string::npos) << e.what();
  }
  // The vector is untouched when the sort throws, so a caller never sees half an order.
  EXPECT_EQ(out, std::vector<std::string>{"kept"});
}

TEST(EntitySystems, RunInRegistrationOrderWithoutRules) {
  FreshSystemTypes fresh;
  EntitySystemTypes::Register<A>();
  EntitySystemTypes::Register<B>();
  EntitySystemTypes::Register<C>();
  EXPECT_EQ(SystemRunOrder(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST(EntitySystems, OrderingRulesAreHonoured) {
  FreshSystemTypes fresh;
  // A is seen first but waits for C, and C waits for D, so registering A first does not make it
  // run first.
  EntitySystemTypes::Register<A>().After<C>();
  EntitySystemTypes::Register<C>();
  EntitySystemTypes::Register<D>().Before<C>();
  EntitySystemTypes::Register<B>();
  // D before C before A; B independent, after the nodes seen first.
  EXPECT_EQ(SystemRunOrder(), (std::vector<std::string>{"4", "3", "1", "2"}));
  EXPECT_EQ(EntityWorld::SystemTypeCount(), 4);
  EntityWorld w;
  // The index follows the sorted order, not the registration order: D is registered third, yet it
  // runs first and has index 0.
  for (size_t i = 0; i < w.Systems().size(); ++i) EXPECT_EQ(w.Systems()[i]->Index, static_cast<int>(i));
}

TEST(EntitySystems, UnknownRuleTargetIsLoggedAndIgnored) {
  FreshSystemTypes fresh;
  EntitySystemTypes::Register<A>();
  EntitySystemTypes::Register<B>().Before<D>();
  testing::LogCapture log;
  // The world built inside this call is what reports the unknown target, so the log capture has to
  // start before it. The rule is dropped and both systems keep their registration order.
  EXPECT_EQ(SystemRunOrder(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(log.Count("not a registered system type"), 1u);
  // The list is fixed now.
  EntitySystemTypes::Register<C>();
  EXPECT_EQ(log.Count("registered after"), 1u);
}

TEST(EntitySystems, CycleFailsEveryWorld) {
  FreshSystemTypes fresh;
  EntitySystemTypes::Register<A>().Before<B>();
  EntitySystemTypes::Register<B>().Before<A>();
  testing::LogCapture log;
  EXPECT_THROW(EntityWorld(), SystemOrderCycleError);
  // The failure is not used up by the first attempt, and the cycle error can also be caught as
  // std::invalid_argument.
  EXPECT_THROW(EntityWorld(), std::invalid_argument);
  // The process world is made once; where this test makes it, it fails the same way.
  if (!EntityWorldHost::HasInstance()) {
    EXPECT_THROW(EntityWorldHost::GetWorld(), SystemOrderCycleError);
    // Asking whether an entity is alive neither throws nor needs a working world.
    EXPECT_FALSE(EntityWorldHost::IsAlive(EntityId{0, 1}));
  }
}

TEST(EntitySystems, AbstractTypeKeepsItsIndexButGetsNoSystem) {
  FreshSystemTypes fresh;
  EntitySystemTypes::Register<A>();
  EntitySystemTypes::Register<AbstractSystem>();
  EntitySystemTypes::Register<B>();
  EntityWorld w;
  ASSERT_EQ(w.Systems().size(), 2u);
  EXPECT_EQ(w.Systems()[0]->Index, 0);
  // The abstract type holds index 1 without a system, so Index and the position in Systems()
  // differ from there on. Do not use one in place of the other.
  EXPECT_EQ(w.Systems()[1]->Index, 2);
  EXPECT_EQ(EntityWorld::SystemTypeCount(), 3);
}

// Matching by all-of and none-of masks, decided once per group.
class MoveSystem : public EntitySystem<Position, Velocity> {
 public:
  // The required components come from the template arguments; only the exclusion has to be stated
  // here.
  const ComponentBitSet& GetNoneOfMask() const override { return ComponentTypeRegistry::GetMask<Frozen>(); }
  void ExecuteWith(EntityId, Position& p, Velocity& v) override {
    p.x += v.dx;
    p.y += v.dy;
  }
};

TEST(EntitySystems, MatchAllOfAndNoneOf) {
  FreshSystemTypes fresh;
  EntitySystemTypes::Register<MoveSystem>();
  EntityWorld w;
  EntityId moving = w.CreateEntity();
  w.AddComponentValue(moving, Position{0, 0});
  w.AddComponentValue(moving, Velocity{1, 2});
  EntityId frozen = w.CreateEntity();
  w.AddComponentValue(frozen, Position{0, 0});
  w.AddComponentValue(frozen, Velocity{1, 2});
  w.AddComponentValue(frozen, Frozen{});
  EntityId still = w.CreateEntity();
  w.AddComponentValue(still, Position{5, 5});
  w.RunSystems();
  w.RunSystems();
  // Two runs at velocity (1, 2) give (2, 4). The frozen entity has both required components but is
  // shut out by the none-of mask, and the still one lacks Velocity.
  EXPECT_EQ(w.GetComponentValue<Position>(moving).x, 2);
  EXPECT_EQ(w.GetComponentValue<Position>(moving).y, 4);
  EXPECT_EQ(w.GetComponentValue<Position>(frozen).x, 0);
  EXPECT_EQ(w.GetComponentValue<Position>(still).x, 5);
  // The direct per-entity form gives the same result.
  w.Systems()[0]->Execute(moving);
  EXPECT_EQ(w.GetComponentValue<Position>(moving).x, 3);
}

// A system that destroys entities of its own group in the middle of a pass.
std::vector<int32_t> g_seen;
// Entities to be destroyed by the one with hp 1, set by the test before the run.
std::vector<EntityId> g_victims;
// The starting hp selects what an entity does when visited: 1 destroys itself and the victims, 2
// creates a new member of the same group, and other values are only recorded.
class Destroyer : public EntitySystem<Health> {
 public:
  void ExecuteWith(EntityId e, Health& h) override {
    g_seen.push_back(e.Index);
    if (h.hp == 1) {
      World()->DestroyEntity(e);  // itself
      for (EntityId v : g_victims) World()->DestroyEntity(v);
    }
    if (h.hp == 2) World()->AddComponentValue(World()->CreateEntity(), Health{0});  // joins, seen next pass
  }
};

TEST(EntitySystems, DestroyingDuringAPassIsSafe) {
  FreshSystemTypes fresh;
  EntitySystemTypes::Register<Destroyer>();
  EntityWorld w;
  std::vector<EntityId> ids;
  for (int hp : {0, 1, 0, 2, 0}) {
    ids.push_back(w.CreateEntity());
    w.AddComponentValue(ids.back(), Health{hp});
  }
  g_victims = {ids[2], ids[0]};  // one later in the pass, one already visited
  w.RunSystems();
  // Entity 1 removes itself, 2 and 0. Entity 0 had its turn already, 2 is skipped, and 3 and 4 are
  // still reached although members before them have gone. The entity created by 3 is not visited.
  EXPECT_EQ(g_seen, (std::vector<int32_t>{0, 1, 3, 4}));
  EntityGroup* g = w.GetGroup(ComponentTypeRegistry::GetMask<Health>());
  EXPECT_FALSE(g->Iterating());
  // Entries are entity indices, so a negative one would be a gap left by a removal during the
  // pass; none may remain once it ends.
  EXPECT_TRUE(std::none_of(g->Entities().begin(), g->Entities().end(), [](int32_t i) { return i < 0; }));
  EXPECT_EQ(g->Size(), 3);  // 3, 4 and the one made during the pass
  g_seen.clear();
  g_victims.clear();
  w.RunSystems();
  // Entity 3 creates another one in this pass, but again the newcomer has to wait, so the count is
  // 3 and not 4.
  EXPECT_EQ(g_seen.size(), 3u);  // the one made during the last pass too
}

// A group made during a run (an entity's new mask) is visited by later systems.
class Promote : public EntitySystem<Health> {
 public:
  void ExecuteWith(EntityId e, Health&) override {
    if (!World()->HasComponent<Position>(e)) World()->AddComponentValue(e, Position{});
  }
};
int g_positionRuns = 0;
class CountPositions : public EntitySystem<Position> {
 public:
  void ExecuteWith(EntityId, Position&) override { ++g_positionRuns; }
};
// Destroys before it throws, so the pass has both a removal to tidy up and an exception to
// survive.
class Thrower : public EntitySystem<Position> {
 public:
  void ExecuteWith(EntityId e, Position&) override {
    World()->DestroyEntity(e);
    throw std::runtime_error("system failed");
  }
};

TEST(EntitySystems, NewGroupsJoinTheRunAndFailuresAreContained) {
  FreshSystemTypes fresh;
  EntitySystemTypes::Register<Promote>();
  EntitySystemTypes::Register<CountPositions>();
  EntitySystemTypes::Register<Thrower>();
  EntityWorld w;
  EntityId e = w.CreateEntity();
  w.AddComponentValue(e, Health{});
  testing::LogCapture log;
  // Promote moves the entity from the Health group to a new one for Health and Position, where
  // CountPositions finds it in the same run. Thrower then destroys it and throws; the error is
  // logged and does not leave RunSystems.
  w.RunSystems();
  EXPECT_EQ(g_positionRuns, 1);
  EXPECT_EQ(log.Count("system failed"), 1u);
  EXPECT_FALSE(w.IsAlive(e));
  for (EntityGroup* g : w.Groups()) {
    // The iterating mark must be cleared even when a system throws, or the group would still count
    // as being in a pass.
    EXPECT_FALSE(g->Iterating());
    EXPECT_EQ(g->Size(), 0);
  }
  w.RunSystems();  // empty groups are not visited
  EXPECT_EQ(g_positionRuns, 1);
  EXPECT_TRUE(w.ActiveGroups().empty());
}

}  // namespace
}  // namespace kestrel::ecs
