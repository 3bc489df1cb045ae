#pragma once
// Binding a panel's controls to the named children of its prefab. A child
// that is missing, or lacks the component asked for, raises the binding
// error (a ViewManagerException, which the view manager's open reports)
// instead of leaving a null control behind.

#include <string>
#include <typeindex>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

class ViewBindingError : public ViewManagerException {
 public:
  using ViewManagerException::ViewManagerException;
};

/// The child at `path` below `root`; raises ViewBindingError when there is none.
engine::Ref<engine::Transform> BindChild(const engine::Ref<engine::Transform>& root, const std::string& path);
/// The object's path from its topmost parent, for binding errors.
std::string BindingPath(const engine::Ref<engine::Transform>& object);
/// The name a prefab gives the component type.
std::string BindingTypeName(std::type_index type);

/// The component T of the child at `path`; raises ViewBindingError when either is missing.
template <class T>
engine::Ref<T> BindChild(const engine::Ref<engine::Transform>& root, const std::string& path) {
  engine::Ref<engine::Transform> child = BindChild(root, path);
  engine::Ref<T> component = child->gameObject()->template GetComponent<T>();
  if (!component) {
    throw ViewBindingError("the child '" + path + "' of '" + BindingPath(root) + "' lacks the " +
                           BindingTypeName(typeid(T)) + " to bind");
  }
  return component;
}

}  // namespace kestrel::ui
