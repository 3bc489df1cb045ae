#pragma once
// Required and optional parts of interface prefabs, found by child path
// ("a/b" goes down several levels).

#include <string_view>
#include <type_traits>

#include "core/CollectionErrors.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace kestrel {

struct ComponentUtil {
  /// The child's rect transform (an interface prefab's part); a missing parent
  /// or child raises NullReferenceError naming the parent and the path.
  static engine::Ref<engine::RectTransform> GetRequiredChild(const engine::Ref<engine::Transform>& parent,
                                                             std::string_view path);
  /// The required child's component T (added by the caller's prefab); null when it has none.
  template <class T>
  static engine::Ref<T> GetRequiredChild(const engine::Ref<engine::Transform>& parent, std::string_view path) {
    return GetRequiredChild(parent, path)->template GetComponent<T>();
  }
  /// The child's game object, or null (also for a missing parent).
  static engine::Ref<engine::GameObject> FindChildObject(const engine::Ref<engine::Transform>& parent,
                                                         std::string_view path);
};

/// Typed search of a hierarchy for a component on an object of a given name.
struct HierarchyUtil {
  /// The first T in the root and its descendants (inactive ones included, the
  /// engine's order) whose object's name equals `name`; null when none.
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  static engine::Ref<T> FindComponentInChildrenByName(const engine::Ref<engine::GameObject>& root,
                                                      std::string_view name) {
    if (!root) return nullptr;
    for (const engine::Ref<T>& c : root->GetComponentsInChildren<T>(true))
      if (c && c->gameObject()->name() == name) return c;
    return nullptr;
  }
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  static engine::Ref<T> FindComponentInChildrenByName(const engine::Ref<engine::Component>& root,
                                                      std::string_view name) {
    return root ? FindComponentInChildrenByName<T>(root->gameObject(), name) : nullptr;
  }
};

}  // namespace kestrel
