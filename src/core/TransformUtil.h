#pragma once
// Searches below a transform, a name index, local resets and instantiation
// with a name. Child order is sibling order; names compare exactly.
//
//   FindDeep        breadth first: a match nearer the root wins; each level is
//                   looked up with the engine's child lookup, so "a/b" is a path
//   FindContaining  depth first, first descendant whose name contains a text
//   TransformFinder::FindChild  depth first, exact name, the start not tested
//
// The searches borrow their queues and stacks from ListPool and give them
// back cleared, so they allocate nothing in the steady state.

#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/CollectionErrors.h"
#include "core/TypeName.h"
#include "engine/GameObject.h"

namespace kestrel {

struct TransformUtil {
  using NameIndex = std::unordered_map<std::string, engine::Ref<engine::Transform>>;

  /// Null for a missing root or an empty name; the root itself when its name matches.
  static engine::Ref<engine::Transform> FindDeep(const engine::Ref<engine::Transform>& root, std::string_view name);
  /// Null for a missing root; the root itself is not tested.
  static engine::Ref<engine::Transform> FindContaining(const engine::Ref<engine::Transform>& root,
                                                       std::string_view text);

  /// The T on the component's game object, added when missing. A missing component raises ArgumentNullError.
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  static engine::Ref<T> GetOrAddComponent(const engine::Ref<engine::Component>& component) {
    if (!component) throw ArgumentNullError("TransformUtil.GetOrAddComponent: component");
    engine::Ref<engine::GameObject> go = component->gameObject();
    if (engine::Ref<T> c = go->GetComponent<T>()) return c;
    return go->AddComponent<T>();
  }
  /// By registered type name: ArgumentNullError for a missing component,
  /// std::invalid_argument for a name that is not a component type.
  static engine::Ref<engine::Component> GetOrAddComponent(const engine::Ref<engine::Component>& component,
                                                          std::string_view typeName);
  /// The child found by the engine's child lookup, then its component of the
  /// named type; null when either is missing. A missing transform raises ArgumentNullError.
  static engine::Ref<engine::Component> FindChildComponent(const engine::Ref<engine::Transform>& transform,
                                                           std::string_view childName, std::string_view typeName);

  /// Empties `index` and fills it with name -> transform for the root and every
  /// descendant, skipping the transforms in `leaveOut` with their subtrees. Of two
  /// transforms named alike the first met (last child first) stays and the other
  /// is reported as an engine error.
  static void BuildNameIndex(const engine::Ref<engine::Transform>& root, NameIndex& index,
                             const std::vector<engine::Ref<engine::Transform>>* leaveOut = nullptr);

  /// Local position zero, rotation identity, scale one.
  static void ResetLocal(const engine::Ref<engine::Transform>& t);
  /// Parents `t` under `parent` when one is given (world pose not kept), puts
  /// it at rest, and when both it and its parent have rect transforms scales
  /// it so its rectangle fills the parent's (not for an empty rectangle).
  static void FitToParent(const engine::Ref<engine::Transform>& t, const engine::Ref<engine::Transform>& parent);
  /// Parents (world pose kept), then ResetLocal.
  static void SetParentAndReset(const engine::Ref<engine::Transform>& t, const engine::Ref<engine::Transform>& parent);
  /// A named copy of the prefab, parented and reset.
  static engine::Ref<engine::Transform> InstantiateNamed(const engine::Ref<engine::Transform>& prefab,
                                                         const engine::Ref<engine::Transform>& parent,
                                                         std::string name);
};

struct TransformFinder {
  /// Depth first below (not including) `t`: each child is tested before its subtree.
  static engine::Ref<engine::Transform> FindChild(const engine::Ref<engine::Transform>& t, std::string_view name);

  /// FindChild, then the child's T; null when either is missing.
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  static engine::Ref<T> FindChildComponent(const engine::Ref<engine::Transform>& root, std::string_view name) {
    engine::Ref<engine::Transform> child = FindChild(root, name);
    return child ? child->template GetComponent<T>() : engine::Ref<T>();
  }
  /// The engine's path lookup under `root` ("a/b"), then the child's T; null when either is missing.
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  static engine::Ref<T> FindPathComponent(const engine::Ref<engine::Transform>& root, std::string_view path) {
    engine::Ref<engine::Transform> child = root ? root->Find(path) : engine::Ref<engine::Transform>();
    return child ? child->template GetComponent<T>() : engine::Ref<T>();
  }
  /// As FindPathComponent, with an error naming what is missing (the root or
  /// the child as the log context).
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  static engine::Ref<T> FindPathComponentLogged(const engine::Ref<engine::Transform>& root, std::string_view path) {
    engine::Ref<engine::Transform> child = root ? root->Find(path) : engine::Ref<engine::Transform>();
    if (!child) {
      ReportMissingPath(root, path);
      return nullptr;
    }
    engine::Ref<T> component = child->template GetComponent<T>();
    if (!component) ReportMissingComponent(child, path, TypeName<T>());
    return component;
  }

 private:
  static void ReportMissingPath(const engine::Ref<engine::Transform>& root, std::string_view path);
  static void ReportMissingComponent(const engine::Ref<engine::Transform>& child, std::string_view path,
                                     const std::string& typeName);
};

}  // namespace kestrel
