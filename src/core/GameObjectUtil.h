#pragma once
// Scene-graph helpers for game objects: layers, get-or-add of a component,
// instantiation under a parent and activity changes only when needed. A
// missing object (null or destroyed) is the engine's null.

#include <string_view>
#include <type_traits>

#include "core/CollectionErrors.h"
#include "engine/GameObject.h"

namespace kestrel {

struct GameObjectUtil {
  /// The object and every descendant, inactive ones included; nothing for a missing object.
  static void SetLayerRecursively(const engine::Ref<engine::GameObject>& go, int layer);
  /// False for a missing object.
  static bool IsInLayerMask(const engine::Ref<engine::GameObject>& go, int layerMask);
  static bool HasLayer(const engine::Ref<engine::GameObject>& go, int layer);

  /// The object's T (a destroyed one counts as missing), added when it has none.
  /// A missing object raises NullReferenceError.
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  static engine::Ref<T> GetOrAddComponent(const engine::Ref<engine::GameObject>& go) {
    if (!go) throw NullReferenceError("GameObjectUtil.GetOrAddComponent: the game object is missing");
    if (engine::Ref<T> c = go->GetComponent<T>()) return c;
    return go->AddComponent<T>();
  }
  /// By registered type name; an unknown name raises std::invalid_argument.
  static engine::Ref<engine::Component> GetOrAddComponent(const engine::Ref<engine::GameObject>& go,
                                                          std::string_view typeName);

  /// A copy parented under `parent` (world pose kept), then local position, scale and rotation set in that order.
  static engine::Ref<engine::GameObject> InstantiateUnder(const engine::Ref<engine::GameObject>& prefab,
                                                          const engine::Ref<engine::Transform>& parent,
                                                          engine::Vector3 localPosition, engine::Vector3 localScale,
                                                          engine::Quaternion localRotation);
  /// A copy parented under `parent` (world pose kept), then local position zero and
  /// rotation identity; the local scale stays as the parenting left it.
  static engine::Ref<engine::GameObject> InstantiateUnder(const engine::Ref<engine::GameObject>& prefab,
                                                          const engine::Ref<engine::Transform>& parent);
  /// SetActive only when the object's own flag differs, so no hooks run otherwise.
  static void SetActiveIfChanged(const engine::Ref<engine::GameObject>& go, bool active);
};

}  // namespace kestrel
