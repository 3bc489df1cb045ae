#pragma once
// Binding a panel's controls to the named children of its prefab. A child
// that is missing, or lacks the component asked for, raises the binding
// error (a ViewManagerException, which the view manager's open reports)
// instead of leaving a null control behind.

#include <string>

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

/// The component T of the child at `path`; raises ViewBindingError when either is missing.
template <class T>
engine::Ref<T> BindChild(const engine::Ref<engine::Transform>& root, const std::string& path) {
  engine::Ref<engine::Transform> child = BindChild(root, path);
  engine::Ref<T> component = child->gameObject()->template GetComponent<T>();
  if (!component) {
    throw ViewBindingError("the child '" + path + "' of '" + root->gameObject()->name() + "' lacks the control to bind");
  }
  return component;
}

}  // namespace kestrel::ui
