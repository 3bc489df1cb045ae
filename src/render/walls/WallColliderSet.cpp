/*
 * Answers questions about a block's collider by asking the wall that owns the set, and gives no
 * answer once that owner is gone.
 */
#include "render/walls/WallColliderSet.h"

#include "engine/GameObject.h"

namespace kestrel::render {

void WallColliderSet::Awake() { layer_ = gameObject()->layer(); }

std::optional<engine::Vector3> WallColliderSet::GetBlockWorldPoint(const engine::Collider* collider) const {
  IDestructibleWall* wall = GetOwner();
  return wall ? wall->GetBlockWorldPoint(collider) : std::nullopt;
}

std::optional<ecs::PackedId> WallColliderSet::GetBlockId(const engine::Collider* collider) const {
  IDestructibleWall* wall = GetOwner();
  if (!wall) return std::nullopt;
  const int block = wall->GetBlockIndex(collider);
  // Stops here for a foreign collider, so the wall is not asked for the id of block -1.
  if (block < 0) return std::nullopt;
  return wall->GetBlockId(block);
}

std::unique_ptr<engine::Component> WallColliderSet::Clone() const {
  auto copy = std::make_unique<WallColliderSet>();
  copy->colliders = colliders;
  return copy;  // the owner is set by the wall that instantiates it
}

// Replaces each reference in place, so the list keeps its length and block order.
void WallColliderSet::RemapReferences(const engine::CloneMap& map) {
  for (auto& c : colliders) c = map.Remap(c);
}

}  // namespace kestrel::render
