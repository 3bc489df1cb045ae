#pragma once
// The reference fields a file gave a component point into the tree the file
// was read into. Instantiating that tree (a prefab asset's copy) copies the
// fields as they are, so each registered field is taken into the copy's own
// objects after the copy is made; a target outside the copied tree stays.

#include <functional>
#include <string>
#include <typeindex>

#include "engine/Component.h"
#include "engine/Object.h"

namespace kestrel::engine {

class ReferenceRemaps {
 public:
  using Remap = std::function<void(Component&, const CloneMap&)>;
  /// One remap per type and field; a later one for the same field replaces it.
  static void Add(std::type_index type, const std::string& field, Remap remap);
  /// Runs the remaps registered for the component's own type.
  static void Apply(Component& component, const CloneMap& map);
};

}  // namespace kestrel::engine
