// Warm worlds do not touch the heap: creating and destroying entities,
// changing components and running systems reuse what earlier frames made.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "TestComponents.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Counting replacements of the global allocation functions (GCC cannot see
// that these free() calls pair with the malloc() below).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace kestrel::ecs {
namespace {

using namespace test;

class Step : public EntitySystem<Position, Velocity> {
 public:
  void ExecuteWith(EntityId e, Position& p, Velocity& v) override {
    p.x += v.dx;
    if (p.x > 3) World()->RemoveComponent<Velocity>(e);  // removal during the pass
  }
};

TEST(EntityWorldSteadyState, FramesAllocateNothingOnceWarm) {
  EntitySystemTypes::Register<Step>();
  EntityWorld w;
  std::vector<EntityId> ids(500);
  auto frame = [&] {
    for (EntityId& e : ids) {
      e = w.CreateEntity();
      w.AddComponent(e, Position{0, 0});
      w.AddComponent(e, Velocity{1, 0});
      w.AddComponent(e, Frozen{});
      w.RemoveComponent<Frozen>(e);
    }
    for (int i = 0; i < 5; ++i) w.RunSystems();
    for (size_t i = 0; i < ids.size(); i += 2) w.DestroyEntity(ids[i]);
    for (size_t i = 1; i < ids.size(); i += 2) w.DestroyEntity(ids[i]);
  };
  frame();
  frame();
  long before = g_allocations.load();
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(g_allocations.load() - before, 0);
}

}  // namespace
}  // namespace kestrel::ecs
