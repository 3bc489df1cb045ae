/*
 * Keys aim points by collider instance id, so the set holds no reference to the collider, and an
 * entry stays until it is unregistered or replaced.
 */
#include "character/queries/AimPoints.h"

#include "engine/GameObject.h"

namespace kestrel::character {

void AimPointSet::Register(const engine::Ref<engine::Collider>& collider, engine::Ref<engine::Transform> point) {
  if (collider) points_[collider->GetInstanceID()] = std::move(point);
}

void AimPointSet::Unregister(const engine::Collider* collider) {
  if (collider) points_.erase(collider->GetInstanceID());
}

std::optional<engine::Vector3> AimPointSet::GetAimPoint(const engine::Ref<engine::Collider>& collider) const {
  if (!collider) return std::nullopt;
  const auto it = points_.find(collider->GetInstanceID());
  if (it == points_.end() || !it->second) return std::nullopt;
  return it->second->position();
}

const AimPointSet* AimTarget::GetSet() const {
  engine::Ref<engine::GameObject> go = gameObject();
  // The collider is looked up on each call, so removing it from the object withdraws the set.
  return go && go->GetComponent<engine::Collider>() ? set.get() : nullptr;
}

}  // namespace kestrel::character
