#pragma once
// Trigger colliders made on their own objects under one scene root: the
// root is the scene's component singleton of `Root`, found or made on first
// use. Main thread only.
//
//   auto zone = TriggerRoot<BattleRoot>::Create<engine::BoxCollider>();

#include "core/GameObjectSingleton.h"
#include "core/TypeName.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace kestrel {

template <class Root>
struct TriggerRoot {
  /// A new object named after T with a trigger T, under the root (local pose, scale 1).
  template <class T>
  static engine::Ref<T> Create() {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(TypeName<T>());
    engine::Ref<T> collider = go->template AddComponent<T>();
    collider->SetIsTrigger(true);
    go->transform()->SetParent(ComponentSingleton<Root>::GetInstance()->transform(), false);
    go->transform()->SetLocalScale({1, 1, 1});
    return collider;
  }
};

}  // namespace kestrel
