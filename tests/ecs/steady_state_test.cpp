// Warm worlds do not touch the heap: creating and destroying entities,
// changing components and running systems reuse what earlier frames made.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "TestComponents.h"
#include "support/CountingAllocator.h"

namespace kestrel::ecs {
namespace {

using namespace test;

class Step : public EntitySystem<Position, Velocity> {
 public:
  void ExecuteWith(EntityId e, Position& p, Velocity& v) override {
    p.x += v.dx;
    if (p.x > 3) World()->RemoveComponentValue<Velocity>(e);  // removal during the pass
  }
};

TEST(EntityWorldSteadyState, FramesAllocateNothingOnceWarm) {
  FreshSystemTypes fresh;
  EntitySystemTypes::Register<Step>();
  EntityWorld w;
  std::vector<EntityId> ids(500);
  auto frame = [&] {
    for (EntityId& e : ids) {
      e = w.CreateEntity();
      w.AddComponentValue(e, Position{0, 0});
      w.AddComponentValue(e, Velocity{1, 0});
      w.AddComponentValue(e, Frozen{});
      w.RemoveComponentValue<Frozen>(e);
    }
    for (int i = 0; i < 5; ++i) w.RunSystems();
    for (size_t i = 0; i < ids.size(); i += 2) w.DestroyEntity(ids[i]);
    for (size_t i = 1; i < ids.size(); i += 2) w.DestroyEntity(ids[i]);
  };
  frame();
  frame();
  long before = kestrel::testing::AllocationCount();
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(kestrel::testing::AllocationCount() - before, 0);
}

}  // namespace
}  // namespace kestrel::ecs
