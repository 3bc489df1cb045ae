#pragma once
// Engine operations the script binding exposes with a result type.

#include <type_traits>

#include "engine/GameObject.h"
#include "engine/Object.h"

namespace kestrel::script {

class ScriptApi {
 public:
  /// Clones the component's game object under `parent` and returns the clone's
  /// matching component; a missing original gives null.
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  static engine::Ref<T> Instantiate(engine::Ref<T> original, engine::Ref<engine::Transform> parent) {
    if (!original) return nullptr;
    return engine::Object::Instantiate(original, parent);
  }

  /// Clones a game object tree under `parent`; a missing original gives null.
  static engine::Ref<engine::GameObject> Instantiate(engine::Ref<engine::GameObject> original,
                                                     engine::Ref<engine::Transform> parent) {
    if (!original) return nullptr;
    return engine::Object::Instantiate(original, parent);
  }
};

}  // namespace kestrel::script
