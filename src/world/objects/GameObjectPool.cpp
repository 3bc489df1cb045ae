#include "world/objects/GameObjectPool.h"

#include <string>

#include "core/Log.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace kestrel::world {

void GameObjectPool::Awake() { instance_ = engine::Ref<GameObjectPool>(this); }

void GameObjectPool::OnDestroy() {
  if (instance_.get() == this) instance_ = nullptr;
}

engine::Ref<engine::GameObject> GameObjectPool::Get(int32_t key, const Factory& factory) {
  if (!instance_) {
    engine::Ref<engine::GameObject> holder = engine::GameObject::Create(kObjectName);
    holder->AddComponent<GameObjectPool>();
    holder->SetActive(false);
  }
  std::vector<engine::Ref<engine::GameObject>>& stack = instance_->pools_[key];
  while (!stack.empty()) {
    engine::Ref<engine::GameObject> object = stack.back();
    stack.pop_back();
    // A parked object destroyed meanwhile is skipped.
    if (!object) continue;
    object->transform()->SetParent(nullptr, true);
    return object;
  }
  engine::Ref<engine::GameObject> prefab = factory ? factory() : nullptr;
  if (!prefab) {
    Log::Error("GameObjectPool.Get: the factory gave no object to copy for key " + std::to_string(key));
    return nullptr;
  }
  return engine::Object::Instantiate(prefab, engine::Ref<engine::Transform>());
}

void GameObjectPool::Release(int32_t key, const engine::Ref<engine::GameObject>& object) {
  if (!instance_ || !object) return;
  object->transform()->SetParent(instance_->transform(), true);
  // Kept under its key even when that key was never asked for: a hidden object nobody could get back
  // would stay in the scene for the pool's whole life.
  instance_->pools_[key].push_back(object);
}

}  // namespace kestrel::world
