/*
 * Finds a view's LOD group and keeps the matching target component on its entity in step.
 */
#include "settings/LodTargets.h"

#include <memory>

#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"

namespace kestrel::settings {

engine::Ref<engine::LODGroup> LodTargets::FindGroup(const engine::GameObject& view) {
  return view.GetComponentInChildren<engine::LODGroup>(true);
}

void LodTargets::Set(const ecs::EntityId& entity, const engine::Ref<engine::LODGroup>& group) {
  if (!ecs::EntityWorldHost::IsAlive(entity)) return;
  ecs::LodGroupRef* current = ecs::EntityWorldHost::TryGetComponent<ecs::LodGroupRef>(entity);
  if (!group) {
    if (current) ecs::EntityWorldHost::TryRemoveComponent<ecs::LodGroupRef>(entity);
    return;
  }
  // Replacing the component for an unchanged group would make its first forcing pending again, so
  // it is left in place.
  if (current && current->Group == group) return;
  auto target = std::make_shared<ecs::LodGroupRef>();
  target->Group = group;
  ecs::EntityWorldHost::SetComponent(entity, target);
}

}  // namespace kestrel::settings
