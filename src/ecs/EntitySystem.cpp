/*
 * Feeds the first n entries of a group to Execute, passing each entity id with its current
 * version.
 */
#include "ecs/EntitySystem.h"

namespace kestrel::ecs {

void EntitySystem<>::ExecuteGroup(EntityGroup& group, int n) {
  EntityWorld& world = *world_;
  for (int i = 0; i < n && i < group.Size(); ++i) {
    int32_t index = group.Entities()[static_cast<size_t>(i)];
    if (index < 0) continue;
    Execute(world.IdAt(index));
  }
}

}  // namespace kestrel::ecs
