#include <gtest/gtest.h>

#include <memory>

#include "../TestComponents.h"
#include "ecs/EntityWorldHost.h"
#include "support/LogCapture.h"

namespace kestrel::ecs {
namespace {

using namespace test;

// Types no other test names, so their indices are first handed out here.
struct FirstAsked {
  int v;
};
struct AskedThroughTheRegistry {
  int v;
};
struct NeverCarried : ComponentBase {};
struct AskedLate {
  int v;
};

struct Empty {};
struct HoldsAnEmpty {
  Empty e;
};
struct HoldsTwo {
  HoldsAnEmpty a;
  Empty b;
};
struct ChangedFlag {
  bool value;
};
struct EmptyThenData {
  Empty e;
  int x;
};
struct Floats {
  float v[3];
};
enum class Kind { A, B };
class Marker : public ComponentBase {};

TEST(ComponentTypeIndex, AFirstRequestTakesTheCounterOnce) {
  const int32_t counter = ComponentTypeRegistry::Count();
  EXPECT_EQ(ComponentTypeRegistry::IndexOf<FirstAsked>(), counter);
  EXPECT_EQ(ComponentTypeRegistry::Count(), counter + 1);
  EXPECT_EQ(ComponentTypeRegistry::IndexOf<FirstAsked>(), counter);
  EXPECT_EQ(ComponentTypeRegistry::Count(), counter + 1);
  const int32_t direct = ComponentTypeRegistry::GetIndex(ComponentTypeInfo::Of<AskedThroughTheRegistry>());
  EXPECT_EQ(ComponentTypeRegistry::IndexOf<AskedThroughTheRegistry>(), direct);
  EXPECT_NE(direct, counter);
}

TEST(ComponentTypeIndex, TagsAreStructsWithoutData) {
  EXPECT_TRUE(ComponentTypeRegistry::IsEmpty<Empty>());
  EXPECT_TRUE(ComponentTypeRegistry::IsEmpty<HoldsAnEmpty>());
  EXPECT_TRUE(ComponentTypeRegistry::IsEmpty<HoldsTwo>());
  EXPECT_FALSE(ComponentTypeRegistry::IsEmpty<ChangedFlag>());
  EXPECT_FALSE(ComponentTypeRegistry::IsEmpty<EmptyThenData>());
  EXPECT_FALSE(ComponentTypeRegistry::IsEmpty<Floats>());
  EXPECT_FALSE(ComponentTypeRegistry::IsEmpty<Kind>());
  EXPECT_FALSE(ComponentTypeRegistry::IsEmpty<int>());
  EXPECT_FALSE(ComponentTypeRegistry::IsEmpty<Marker>());
  // Asked before its index: the same answer, and the index is still handed out on request.
  const int32_t counter = ComponentTypeRegistry::Count();
  EXPECT_TRUE(ComponentTypeRegistry::IsEmpty<HoldsTwo>());
  EXPECT_EQ(ComponentTypeRegistry::IndexOf<HoldsTwo>(), counter);
  EXPECT_TRUE(ComponentTypeRegistry::IsEmpty<HoldsTwo>());
  EXPECT_EQ(ComponentTypeRegistry::IndexOf<HoldsTwo>(), counter);

  // A struct of empty structs takes no slot either.
  EntityWorld w;
  EntityId e = w.CreateEntity();
  w.AddComponentValue<HoldsAnEmpty>(e);
  EXPECT_TRUE(w.HasComponent<HoldsAnEmpty>(e));
  EXPECT_EQ(w.FindRecord(e)->ValueSlots().Size(), 0);
}

TEST(ComponentPresence, TheBitAloneAnswers) {
  EntityWorld w;
  EntityId e = w.CreateEntity();
  testing::LogCapture log;
  EXPECT_FALSE(w.HasComponent<Health>(e));
  w.AddComponentValue(e, Health{1});
  EXPECT_TRUE(w.HasComponent<Health>(e));
  w.Deactivate(e);
  EXPECT_TRUE(w.HasComponent<Health>(e)) << "inactive entities keep their components";
  EXPECT_TRUE(w.FindRecord(e)->HasComponent<Health>());
  w.RemoveComponentValue<Health>(e);
  EXPECT_FALSE(w.HasComponent<Health>(e));
  EXPECT_EQ(log.Errors(), 0u);

  // A set shorter than the asked type's index answers false and does not grow.
  w.AddComponentValue(e, Position{});
  const int length = w.FindRecord(e)->Mask().Length();
  EXPECT_FALSE(w.HasComponent<AskedLate>(e));
  EXPECT_EQ(w.FindRecord(e)->Mask().Length(), length);
  EXPECT_GE(ComponentTypeRegistry::IndexOf<AskedLate>(), length);

  // A class never carried is registered by the question.
  const int32_t counter = ComponentTypeRegistry::Count();
  EXPECT_FALSE(w.HasComponent<NeverCarried>(e));
  EXPECT_EQ(ComponentTypeRegistry::IndexOf<NeverCarried>(), counter);
  EXPECT_EQ(log.Errors(), 0u);
}

TEST(ComponentPresence, DeadAndStaleIdsAnswerFalseWithOneErrorEach) {
  EntityWorld& w = EntityWorldHost::GetWorld();
  EntityId dead = w.CreateEntity();
  w.AddComponentValue(dead, Health{1});
  w.DestroyEntity(dead);
  EntityId reused = w.CreateEntity();  // may take the index with a newer version
  w.AddComponentValue(reused, Health{1});
  testing::LogCapture log;
  EXPECT_FALSE(EntityWorldHost::HasComponent<Health>(dead));
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_FALSE(EntityWorldHost::HasComponent<Health>(EntityId{reused.Index, reused.Version + 2}));
  EXPECT_EQ(log.Errors(), 2u);
  EXPECT_TRUE(EntityWorldHost::HasComponent<Health>(reused));
  EXPECT_EQ(log.Errors(), 2u);
  w.DestroyEntity(reused);
}

}  // namespace
}  // namespace kestrel::ecs
