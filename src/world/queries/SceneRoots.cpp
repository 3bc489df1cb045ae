/*
 * Finds the scene's root objects by name and creates those that are missing. The six getters share
 * one lookup that keeps its results in a static array, so a name is searched again only while its
 * slot is empty.
 */
#include "engine/Transform.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::world {

engine::Ref<engine::GameObject> PhysicsQuery::SceneRoot(int n) {
  static engine::Ref<engine::GameObject> roots[6];
  // A reference into the cache, so assigning root below fills the slot; n must lie within 0 to 5.
  engine::Ref<engine::GameObject>& root = roots[n];
  if (root) return root;
  root = engine::GameObject::Find(kRootNames[n]);
  if (!root) {
    engine::Ref<engine::GameObject> made = engine::GameObject::Create(kRootNames[n]);
    // The nested call fills slot 0 first if it is empty, and n > 0 ends the recursion there. A
    // root that was found keeps the parent it has.
    if (n > 0) made->transform()->SetParent(SceneRoot(0)->transform(), false);
    root = made;
  }
  return root;
}

engine::Ref<engine::GameObject> PhysicsQuery::GetSceneRoot() { return SceneRoot(0); }
engine::Ref<engine::GameObject> PhysicsQuery::GetSceneRoot1() { return SceneRoot(1); }
engine::Ref<engine::GameObject> PhysicsQuery::GetSceneRoot2() { return SceneRoot(2); }
engine::Ref<engine::GameObject> PhysicsQuery::GetSceneRoot3() { return SceneRoot(3); }
engine::Ref<engine::GameObject> PhysicsQuery::GetSceneRoot4() { return SceneRoot(4); }
engine::Ref<engine::GameObject> PhysicsQuery::GetSceneRoot5() { return SceneRoot(5); }

engine::Ref<SceneRootComponent> PhysicsQuery::GetOrCreateRootComponent() {
  if (engine::Ref<engine::GameObject> found = engine::GameObject::Find(kComponentRootName)) {
    if (engine::Ref<SceneRootComponent> component = found->GetComponent<SceneRootComponent>()) return component;
  }
  return engine::GameObject::Create(kComponentRootName)->AddComponent<SceneRootComponent>();
}

}  // namespace kestrel::world
