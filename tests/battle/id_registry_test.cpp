// The battle context's registries of objects by their own id.

#include <gtest/gtest.h>

#include <stdexcept>

#include "battle/BattleContext.h"
#include "battle/context/IdRegistry.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

// Checks that a battle context's registry maps a packed id to the object registered last under it.
// Two objects share id 42: the second registration logs one error but still wins the lookup, and a
// null object is refused with an exception.
struct Thing final : IIdentified {
  explicit Thing(uint64_t v) : id(v) {}
  ecs::PackedId GetId() const override { return id; }
  ecs::PackedId id;
};

TEST(IdRegistry, RegisterFindRemoveAndATakenId) {
  BattleContext context;
  IdRegistryA& registry = context.GetIdRegistryA();
  Thing a(42), b(42);
  registry.Register(&a);
  EXPECT_EQ(registry.Find(ecs::PackedId(42)), &a);
  kestrel::testing::LogCapture log;
  registry.Register(&b);
  EXPECT_EQ(log.Count(engine::LogType::Error, "42"), 1u) << log.Dump();
  EXPECT_EQ(registry.Find(ecs::PackedId(42)), &b) << "the newer object replaces the first";
  registry.Remove(ecs::PackedId(42));
  EXPECT_EQ(registry.Find(ecs::PackedId(42)), nullptr);
  registry.Remove(ecs::PackedId(42));  // absent: nothing
  EXPECT_THROW(registry.Register(nullptr), std::invalid_argument);
  // The context's second registry has stayed empty, so the two don't share their entries.
  EXPECT_EQ(context.GetIdRegistryB().Count(), 0);
}

}  // namespace
}  // namespace kestrel::battle
