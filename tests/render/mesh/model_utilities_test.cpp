// The model utilities' check throttle and the battle's mesh object cache.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "render/mesh/MeshObjectCache.h"

namespace kestrel::render {
namespace {

TEST(ModelUtilities, TheCheckRunsOncePerIntervalUntilTheThrottleIsReset) {
  ModelUtilities::ResetThrottle();
  EXPECT_TRUE(ModelUtilities::TryBeginPeriodicCheck(10.0, 5.0));
  EXPECT_FALSE(ModelUtilities::TryBeginPeriodicCheck(14.9, 5.0));
  EXPECT_TRUE(ModelUtilities::TryBeginPeriodicCheck(15.0, 5.0)) << "due again at the interval's end";
  EXPECT_FALSE(ModelUtilities::TryBeginPeriodicCheck(16.0, 5.0));
  ModelUtilities::ResetThrottle();
  EXPECT_TRUE(ModelUtilities::TryBeginPeriodicCheck(16.0, -1.0)) << "a reset lets the next call run";
  EXPECT_TRUE(ModelUtilities::TryBeginPeriodicCheck(16.0, -1.0)) << "a negative interval never waits";
  ModelUtilities::ResetThrottle();
}

class MeshObjectCacheTest : public engine::testing::EngineTest {};

TEST_F(MeshObjectCacheTest, AKeyKeepsOneObjectAndDestroyAllEndsEveryOne) {
  auto first = engine::GameObject::Create("MeshA");
  auto second = engine::GameObject::Create("MeshB");
  MeshObjectCache::Add("walls", first);
  MeshObjectCache::Add("walls", second);
  MeshObjectCache::Add("props", engine::GameObject::Create("MeshC"));
  Frame();
  EXPECT_FALSE(first) << "a replaced object is destroyed";
  EXPECT_EQ(MeshObjectCache::Find("walls").get(), second.get());
  EXPECT_EQ(MeshObjectCache::Count(), 2);
  MeshObjectCache::DestroyAll();
  Frame();
  EXPECT_FALSE(second);
  EXPECT_EQ(MeshObjectCache::Find("walls"), nullptr);
  EXPECT_EQ(MeshObjectCache::Count(), 0);
}

}  // namespace
}  // namespace kestrel::render
