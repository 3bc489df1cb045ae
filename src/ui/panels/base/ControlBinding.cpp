/*
 * Resolves child paths to transforms and turns a missing child into an error naming both the
 * root's full path and the child sought.
 */
#include "ui/panels/base/ControlBinding.h"

#include "engine/ComponentRegistry.h"

namespace kestrel::ui {

engine::Ref<engine::Transform> BindChild(const engine::Ref<engine::Transform>& root, const std::string& path) {
  if (!root) throw ViewBindingError("no root to bind the child '" + path + "' below");
  engine::Ref<engine::Transform> child = root->Find(path);
  if (!child) throw ViewBindingError("'" + BindingPath(root) + "' has no child '" + path + "' to bind");
  return child;
}

std::string BindingPath(const engine::Ref<engine::Transform>& object) {
  std::string path;
  // Climbs to the topmost parent, putting each name in front: Tabs, then Content/Tabs. A null
  // object gives an empty path.
  for (engine::Ref<engine::Transform> t = object; t; t = t->parent()) {
    path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
  }
  return path;
}

std::string BindingTypeName(std::type_index type) { return engine::ComponentRegistry::NameOf(type); }

}  // namespace kestrel::ui
