#pragma once
// The engine's generic component query, asked of a component's game object.

#include <type_traits>

#include "engine/GameObject.h"

namespace kestrel {

struct ComponentQuery {
  /// The first T on the component's game object or below it (inactive ones
  /// when `includeInactive`); null for a missing component.
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  static engine::Ref<T> OnGameObject(const engine::Ref<engine::Component>& component, bool includeInactive) {
    if (!component) return nullptr;
    return component->gameObject()->template GetComponentInChildren<T>(includeInactive);
  }
};

}  // namespace kestrel
