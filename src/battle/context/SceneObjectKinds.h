#pragma once
// Scene objects of a battle filed by kind (thrown bodies, devices, props...),
// so code that needs every object of one kind need not walk the whole scene.
// A battle's teardown empties every table.

#include <map>
#include <vector>

#include "ecs/PackedId.h"
#include "engine/Object.h"

namespace kestrel::battle {

class SceneObjectKinds {
 public:
  /// Files `object` under `kind` and `id`; a second object of one id replaces the first.
  static void Add(int kind, ecs::PackedId id, engine::Ref<engine::Object> object);
  static void Remove(int kind, ecs::PackedId id);
  /// The live object of `kind` and `id`, or null.
  static engine::Ref<engine::Object> Find(int kind, ecs::PackedId id);
  /// The live objects of one kind in id order.
  static std::vector<engine::Ref<engine::Object>> GetAll(int kind);
  static int Count(int kind);
  static void ClearAll();
};

}  // namespace kestrel::battle
