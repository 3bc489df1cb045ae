#include "core/ComponentUtil.h"

#include <string>

namespace kestrel {

using engine::Ref;
using engine::Transform;

Ref<engine::RectTransform> ComponentUtil::GetRequiredChild(const Ref<Transform>& parent, std::string_view path) {
  if (!parent) throw NullReferenceError("ComponentUtil.GetRequiredChild: the parent is missing (path '" +
                                        std::string(path) + "')");
  Ref<Transform> child = parent->Find(path);
  if (!child)
    throw NullReferenceError("ComponentUtil.GetRequiredChild: '" + parent->name() + "' has no child '" +
                             std::string(path) + "'");
  return engine::RectTransform::Of(child->gameObject());
}

Ref<engine::GameObject> ComponentUtil::FindChildObject(const Ref<Transform>& parent, std::string_view path) {
  if (!parent) return nullptr;
  Ref<Transform> child = parent->Find(path);
  return child ? child->gameObject() : nullptr;
}

}  // namespace kestrel
