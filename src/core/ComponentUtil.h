#pragma once
// Required and optional parts of interface prefabs, found by child path
// ("a/b" goes down several levels).

#include <string>
#include <string_view>
#include <type_traits>

#include "core/CollectionErrors.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Dropdown.h"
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

/// Finding objects by name in a scene or under a transform, the sorting of
/// the renderers under an object, and a dropdown's option list.
struct HierarchyUtil {
  /// Depth first, pre-order: the transform itself (when `includeSelf`), then
  /// each child's subtree in child order; names compare exactly. Null for a missing transform.
  static engine::Ref<engine::Transform> FindChildRecursive(const engine::Ref<engine::Transform>& t,
                                                           std::string_view name, bool includeSelf);
  /// The first object of that name under the scene's roots, in the engine's order.
  static engine::Ref<engine::GameObject> FindInScene(const engine::Scene& scene, std::string_view name);
  /// The first object of that name in the loaded scenes, by scene index; null when none.
  static engine::Ref<engine::GameObject> FindInLoadedScenes(std::string_view name);
  /// Every renderer on the object and its active descendants gets the layer
  /// and order; nothing for a missing or inactive object.
  static void SetRendererSorting(const engine::Ref<engine::GameObject>& object, const std::string& layerName,
                                 int order);
  /// The dropdown helpers never refresh the shown value; a missing dropdown is a NullReferenceError.
  static void AddDropdownSpriteOption(engine::Dropdown* dropdown, engine::Ref<engine::Sprite> sprite);
  static void AddDropdownTextOption(engine::Dropdown* dropdown, std::string text);
  static void AddDropdownOption(engine::Dropdown* dropdown, engine::Dropdown::OptionData option);
  /// An index outside the list is an IndexOutOfRangeError.
  static engine::Dropdown::OptionData GetDropdownOption(const engine::Dropdown* dropdown, int index);
  static int GetDropdownOptionCount(const engine::Dropdown* dropdown);
  /// Removes every option with exactly that text; how many went.
  static int RemoveDropdownOptions(engine::Dropdown* dropdown, std::string_view text);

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
