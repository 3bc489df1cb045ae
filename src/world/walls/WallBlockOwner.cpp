/*
 * Builds one battle object per block, in collider-set order, and answers a collider with the
 * object at its block's index.
 */
#include "world/walls/WallBlockOwner.h"

#include "world/walls/DestructibleWall.h"

namespace kestrel::world {

void WallBlockOwner::Take(const DestructibleWall& wall) {
  wall_ = &wall;
  wallComponent_ = engine::Ref<engine::Component>(const_cast<DestructibleWall*>(&wall));
  blocks_.clear();
  const render::WallColliderSet* set = wall.GetColliderSet();
  if (!set) return;
  // A block without an id or a collider still gets an entry; skipping one would shift the index of
  // the blocks after it.
  blocks_.reserve(set->colliders.size());
  for (size_t i = 0; i < set->colliders.size(); ++i) {
    const engine::Ref<engine::Collider>& c = set->colliders[i];
    const std::optional<ecs::PackedId> id = wall.GetBlockId(static_cast<int>(i));
    blocks_.push_back(std::make_unique<Block>(id.value_or(ecs::PackedId()), c ? c->gameObject() : nullptr));
  }
}

battle::IBattleObject* WallBlockOwner::GetOwnedObject(const engine::Collider& collider) const {
  // The wall gone, its block map is gone with it.
  if (!wall_ || !wallComponent_) return nullptr;
  const int block = wall_->GetBlockIndex(&collider);
  // Rejects a collider outside the block map, and an index beyond what Take recorded.
  if (block < 0 || static_cast<size_t>(block) >= blocks_.size()) return nullptr;
  return blocks_[static_cast<size_t>(block)].get();
}

}  // namespace kestrel::world
