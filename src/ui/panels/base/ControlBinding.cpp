#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

engine::Ref<engine::Transform> BindChild(const engine::Ref<engine::Transform>& root, const std::string& path) {
  if (!root) throw ViewBindingError("no root to bind the child '" + path + "' below");
  engine::Ref<engine::Transform> child = root->Find(path);
  if (!child) throw ViewBindingError("'" + root->gameObject()->name() + "' has no child '" + path + "' to bind");
  return child;
}

}  // namespace kestrel::ui
