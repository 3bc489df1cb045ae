#pragma once
// Prefabs under unique names, so code and scripts spawn them by name.
// Registering also makes the prefab's pool in the object pool with a preload
// count. The registry is the scene's singleton component; it holds
// references only. Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/GameObjectSingleton.h"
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
  /// pools stay, empty.
  static void Clear();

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
};

}  // namespace kestrel::render
