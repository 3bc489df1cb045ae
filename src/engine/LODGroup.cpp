/*
 * Limits a forced level to those that exist and remaps each level's renderers after cloning.
 */
#include "engine/LODGroup.h"

#include <algorithm>

namespace kestrel::engine {

void LODGroup::ForceLOD(int index) {
  if (index < 0) {
    forced_ = -1;
    return;
  }
  // With three levels, index 5 becomes 2.
  forced_ = lodCount() > 0 ? std::min(index, lodCount() - 1) : -1;
}

void LODGroup::RemapReferences(const CloneMap& map) {
  for (LOD& lod : lods_) {
    for (Ref<Renderer>& r : lod.renderers) r = map.Remap(r);
  }
}

}  // namespace kestrel::engine
