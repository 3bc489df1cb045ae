#pragma once
// Prefabs under unique names, so code and scripts spawn them by name.
// Registering also makes the prefab's pool in the object pool with a preload
// count. The registry is the scene's singleton component; it holds
// references only. Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/CollectionErrors.h"
#include "core/GameObjectSingleton.h"
#include "core/TypeName.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace kestrel::render {

class PrefabRegistry final : public engine::Behaviour {
 public:
  static constexpr const char* kDuplicateSuffix = " is registered already";

  /// The scene's registry (found, or made on a new object).
  static engine::Ref<PrefabRegistry> GetInstance() { return ComponentSingleton<PrefabRegistry>::GetInstance(); }

  /// Exact names (ordinal, case-sensitive).
  static bool Contains(std::string_view name);
  /// Adds the prefab and ensures its pool; answers the prefab. A missing (or
  /// destroyed) prefab raises ArgumentNullError, a taken name
  /// InvalidOperationError ("<name> is registered already"); nothing changes then.
  static engine::Ref<engine::GameObject> Register(const std::string& name, const engine::Ref<engine::GameObject>& prefab,
                                                  int preloadCount);
  /// Every prefab's handed-out instances go back and its free ones are
  /// destroyed, in registration order; then the names are forgotten. The
  /// pools stay, empty. The type prefabs are forgotten too.
  static void Clear();

  /// The prefab T's instances are made from (replacing an earlier one; none forgets it).
  template <class T>
  static void RegisterType(const engine::Ref<engine::GameObject>& prefab) {
    GetInstance()->typePrefabs_.insert_or_assign(std::type_index(typeid(T)), prefab);
  }
  /// An instance of T's live prefab, activated; a prefab without a T raises
  /// InvalidCastError (the instance is destroyed). Without a live prefab, a
  /// new object named after T with a T.
  template <class T>
  static engine::Ref<T> Instantiate() {
    engine::Ref<PrefabRegistry> registry = GetInstance();
    auto it = registry->typePrefabs_.find(std::type_index(typeid(T)));
    if (it == registry->typePrefabs_.end() || !it->second)
      return engine::GameObject::Create(kestrel::TypeName<T>())->template AddComponent<T>();
    engine::Ref<engine::GameObject> instance = engine::Object::Instantiate(it->second);
    engine::Ref<T> component = instance->template GetComponent<T>();
    if (!component) {
      engine::Object::DestroyImmediate(instance);
      throw InvalidCastError("PrefabRegistry: the prefab of " + kestrel::TypeName<T>() + " has no such component");
    }
    instance->SetActive(true);
    return component;
  }

  /// Whether the name is registered (its prefab may since have been destroyed).
  bool TryGet(std::string_view name, engine::Ref<engine::GameObject>& prefab) const;
  int Count() const { return static_cast<int>(prefabs_.size()); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, engine::Ref<engine::GameObject>, Hash, std::equal_to<>> prefabs_;
  std::vector<std::string> order_;
  std::unordered_map<std::type_index, engine::Ref<engine::GameObject>> typePrefabs_;
};

}  // namespace kestrel::render
