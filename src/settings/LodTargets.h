#pragma once
// Which views the battle's forced level of detail reaches: the character and
// item views not seen in first person that have a LOD group. The views put
// the target on their entity when they are attached, and take it off when
// the view is first-person or has no group. Main thread only.

#include "ecs/EntityId.h"
#include "engine/GameObject.h"
#include "engine/LODGroup.h"

namespace kestrel::settings {

class LodTargets {
 public:
  /// The view's LOD group (its object's own, else the first below it, inactive ones too); none without one.
  static engine::Ref<engine::LODGroup> FindGroup(const engine::GameObject& view);
  /// A target of `group` on the entity, pending its first forcing; a target of the same group stays
  /// as it is. No group takes the target off. A dead entity is left alone.
  static void Set(const ecs::EntityId& entity, const engine::Ref<engine::LODGroup>& group);
};

}  // namespace kestrel::settings
