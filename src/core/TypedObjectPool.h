#pragma once
// Plain objects kept for reuse, one pool per type, in the scene's
// TypedObjectPool component: Return hands an object in under the type it is
// returned as, Get takes the last one of that type back (else a new one).
// PoolUtil::Prewarm fills a type's pool ahead of use. Main thread only.

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/GameObjectSingleton.h"
#include "core/Log.h"
#include "core/TypeName.h"
#include "engine/Behaviour.h"

namespace kestrel {

class TypedObjectPool final : public engine::Behaviour, public ComponentSingleton<TypedObjectPool> {
 public:
  /// Keeps the object for reuse; null is logged and ignored.
  template <class T>
  void Return(std::unique_ptr<T> object) {
    if (!object) {
      Log::Error("TypedObjectPool: a null " + kestrel::TypeName<T>() + " was returned; it is ignored");
      return;
    }
    pools_[std::type_index(typeid(T))].push_back(Held(object.release(), [](void* p) { delete static_cast<T*>(p); }));
  }
  /// The last kept T, else a new one.
  template <class T>
  std::unique_ptr<T> Get() {
    auto it = pools_.find(std::type_index(typeid(T)));
    if (it == pools_.end() || it->second.empty()) return std::make_unique<T>();
    std::unique_ptr<T> object(static_cast<T*>(it->second.back().release()));
    it->second.pop_back();
    return object;
  }
  template <class T>
  int Count() const {
    auto it = pools_.find(std::type_index(typeid(T)));
    return it == pools_.end() ? 0 : static_cast<int>(it->second.size());
  }
  /// Drops every kept object.
  void Clear() { pools_.clear(); }

 protected:
  void Awake() override { ComponentSingleton<TypedObjectPool>::Register(this); }
  void OnDestroy() override { Deregister(this); }

 private:
  using Held = std::unique_ptr<void, void (*)(void*)>;
  std::unordered_map<std::type_index, std::vector<Held>> pools_;
};

struct PoolUtil {
  /// Makes `count` new T and hands each to the scene's typed object pool; 0 or less does nothing.
  template <class T>
  static void Prewarm(int count) {
    if (count <= 0) return;
    engine::Ref<TypedObjectPool> pool = TypedObjectPool::GetInstance();
    for (int i = 0; i < count; ++i) pool->Return(std::make_unique<T>());
  }
};

}  // namespace kestrel
