#pragma once
// Small helpers that scripts reach through the binding for interface panels.

#include <type_traits>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace kestrel {

class ScriptHelpers {
 public:
  /// Sets `enabled` on every behaviour of type T on each object of the list
  /// and below it (inactive children too), in list order. Missing or
  /// destroyed objects in the list are passed over.
  template <class T>
    requires std::is_base_of_v<engine::Behaviour, T>
  static void SetEnabledInChildren(const std::vector<engine::Ref<engine::GameObject>>& objects, bool enabled) {
    for (const auto& object : objects) {
      if (!object) continue;
      for (const engine::Ref<T>& behaviour : object->GetComponentsInChildren<T>(true)) {
        if (T* b = behaviour.get()) b->SetEnabled(enabled);
      }
    }
  }
};

}  // namespace kestrel
