#pragma once
// A named child with a rect transform, for the preparation tests' prefabs.

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui::testing {

inline engine::Ref<engine::GameObject> Under(const engine::Ref<engine::GameObject>& parent, const char* name) {
  auto go = engine::GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent->transform(), false);
  engine::RectTransform::Of(go);
  return go;
}

}  // namespace kestrel::ui::testing
