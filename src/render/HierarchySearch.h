#pragma once
// Finding an object by name anywhere below a transform, inactive ones included.

#include <string_view>

#include "engine/Transform.h"

namespace kestrel::render {

struct HierarchySearch {
  /// Depth first in child order, the root itself first; null when none (or no root).
  static engine::Ref<engine::Transform> FindByName(const engine::Ref<engine::Transform>& root, std::string_view name);
};

}  // namespace kestrel::render
