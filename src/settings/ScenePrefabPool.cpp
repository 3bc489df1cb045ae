/*
 * Keeps inactive instances in one list per key, under a shared root object made by the first
 * Release. Get takes the most recently parked instance that still exists and calls the factory
 * only when none is left.
 */
#include "settings/ScenePrefabPool.h"

#include <unordered_map>
#include <vector>

#include "engine/Object.h"
#include "engine/Transform.h"

namespace kestrel::settings {

namespace {
struct Pool {
  engine::Ref<engine::GameObject> root;
  std::unordered_map<uint64_t, std::vector<engine::Ref<engine::GameObject>>> parked;
};
Pool& State() {
  static Pool pool;
  return pool;
}
}  // namespace

engine::Ref<engine::GameObject> ScenePrefabPool::Get(uint64_t key, const Factory& factory) {
  auto& list = State().parked[key];
  while (!list.empty()) {
    engine::Ref<engine::GameObject> instance = list.back();
    list.pop_back();
    if (!instance) continue;  // destroyed while parked
    instance->transform()->SetParent(nullptr);
    instance->SetActive(true);
    return instance;
  }
  // Reached when the key has no live instance; an empty factory gives null, so callers must be
  // ready for that.
  return factory ? factory() : nullptr;
}

void ScenePrefabPool::Release(uint64_t key, const engine::Ref<engine::GameObject>& instance) {
  if (!instance) return;
  Pool& pool = State();
  if (!pool.root) pool.root = engine::GameObject::Create("ScenePrefabPool");
  instance->SetActive(false);
  instance->transform()->SetParent(pool.root->transform());
  pool.parked[key].push_back(instance);
}

size_t ScenePrefabPool::Parked(uint64_t key) {
  // Uses find because operator[] would add an empty list for each key asked about.
  auto it = State().parked.find(key);
  return it == State().parked.end() ? 0 : it->second.size();
}

void ScenePrefabPool::Clear() {
  Pool& pool = State();
  // Instances handed out by Get were taken off the root, so they are not destroyed with it.
  if (pool.root) engine::Object::DestroyImmediate(pool.root.get());
  pool.root = nullptr;
  pool.parked.clear();
}

}  // namespace kestrel::settings
