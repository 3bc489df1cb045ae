// Scene-object views: the prefab's entity is kept, an own one is made and
// freed; the smoothed view closes 70 % of the gap a frame and jumps when it
// is switched on; disposing gives the instance back to the pool.

#include <gtest/gtest.h>

#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "world/scene_objects/SceneObjectFixture.h"

namespace kestrel::world::testing {
namespace {

using ObjectViews = SceneObjectTest;

// Two views are bound to one model. They differ in one point: the first one's object already
// carries an EntityBehaviour, so that view uses its entity, while the second has to make one.
TEST_F(ObjectViews, APrefabsEntityIsKeptAndAnOwnEntityIsMadeAndFreed) {
  ViewedSceneObject model(Id(30), Row(kPlain), 1);
  engine::Ref<engine::GameObject> withEntity = Object("WithEntity", {0, 0, 0});
  engine::Ref<ecs::EntityBehaviour> behaviour = withEntity->AddComponent<ecs::EntityBehaviour>();
  engine::Ref<PhysicsObjectView> kept = withEntity->AddComponent<PhysicsObjectView>();
  engine::Ref<PhysicsObjectView> own = Object("Own", {0, 0, 0})->AddComponent<PhysicsObjectView>();
  kept->Bind(&model);
  own->Bind(&model);
  // The ids are copied out before Dispose, so that afterwards the test can still ask which entity
  // is alive.
  const ecs::EntityId prefabEntity = kept->GetEntityRef();
  const ecs::EntityId ownEntity = own->GetEntityRef();
  EXPECT_EQ(prefabEntity, behaviour->GetEntityRef());
  EXPECT_TRUE(ecs::EntityWorldHost::IsAlive(ownEntity));
  EXPECT_NE(ownEntity, prefabEntity);
  kept->Dispose();
  own->Dispose();
  EXPECT_EQ(kept->GetModel(), nullptr);
  EXPECT_FALSE(ecs::EntityWorldHost::IsAlive(ownEntity)) << "the view's own entity goes with it";
  EXPECT_EQ(behaviour->GetEntityRef(), prefabEntity) << "the prefab's stays";
}

TEST_F(ObjectViews, TheSmoothedViewClosesSeventyPercentAFrameAndJumpsWhenSwitchedOn) {
  ViewedSceneObject model(Id(30), Row(kPlain), 1);
  engine::Ref<SmoothedObjectView> view = Object("Smooth", {0, 0, 0})->AddComponent<SmoothedObjectView>();
  model.BindView(view.get());
  model.SetPosition({10, 0, 0});
  EXPECT_EQ(view->transform()->position(), engine::Vector3()) << "the position is only a target";
  Frame();
  // 70 % of 10 is 7. The next frame closes 70 % of the 3 left, 7 + 2.1 = 9.1.
  EXPECT_NEAR(view->transform()->position().x, 7.0f, 1e-4f);
  Frame();
  EXPECT_NEAR(view->transform()->position().x, 9.1f, 1e-4f);
  model.SetActive(false);
  // Moved while switched off and checked with no frame in between: the jump happens in
  // SetActive(true). A smoothed step from 9.1 would give 16.73 instead of 20.
  model.SetPosition({20, 0, 0});
  model.SetActive(true);
  EXPECT_EQ(view->transform()->position(), (engine::Vector3{20, 0, 0})) << "switched on, it jumps";
}

TEST_F(ObjectViews, ASpawnedViewGoesBackToThePoolAndIsBoundAfreshWhenReused) {
  ViewedSceneObject first(Id(30, 1), Row(kPlain), 1);
  ViewedSceneObject second(Id(30, 2), Row(kPlain), 1);
  first.Spawn({1, 0, 0}, engine::Quaternion::identity());
  auto* view = dynamic_cast<PhysicsObjectView*>(first.GetView());
  ASSERT_NE(view, nullptr);
  // Held past the despawn to prove that the second model gets this very instance.
  engine::Ref<engine::GameObject> instance = view->gameObject();
  first.Despawn();
  EXPECT_FALSE(render::ObjectPool::GetInstance()->IsSpawned(instance)) << "back in the pool";
  second.Spawn({2, 0, 0}, engine::Quaternion::identity());
  auto* reused = dynamic_cast<PhysicsObjectView*>(second.GetView());
  ASSERT_NE(reused, nullptr);
  EXPECT_EQ(reused->gameObject(), instance);
  // The reused view must carry nothing over: its model is the second one and its position comes
  // from the second spawn.
  EXPECT_EQ(reused->GetModel(), &second);
  EXPECT_EQ(reused->transform()->position(), (engine::Vector3{2, 0, 0}));
  second.Despawn();
}

}  // namespace
}  // namespace kestrel::world::testing
