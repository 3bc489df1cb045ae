#pragma once
// The owner a destructible wall puts on its object once its fracture instance
// exists: each block collider answers as the battle object of its block (the
// block's packed id), so a charge's probe and the box queries find the block
// they hit. The wall's own colliders answer for no object. Main thread only.

#include <memory>
#include <vector>

#include "battle/ObjectOwner.h"

namespace kestrel::world {

class DestructibleWall;

class WallBlockOwner final : public battle::ObjectOwner {
 public:
  /// One block of the wall as a battle object.
  class Block final : public battle::IBattleObject {
   public:
    Block(ecs::PackedId id, engine::Ref<engine::GameObject> object) : id_(id), object_(std::move(object)) {}
    ecs::PackedId GetId() const override { return id_; }
    battle::BuffSet* GetBuffSet() override { return nullptr; }
    engine::Ref<engine::GameObject> GetGameObject() const override { return object_; }

   private:
    ecs::PackedId id_;
    engine::Ref<engine::GameObject> object_;
  };

  /// The wall's blocks as its collider set lists them now.
  void Take(const DestructibleWall& wall);
  battle::IBattleObject* GetOwnedObject(const engine::Collider& collider) const override;
  size_t GetBlockCount() const { return blocks_.size(); }
  /// A copy owns no blocks: the copied wall takes its own once its instance exists.
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<WallBlockOwner>(); }

 private:
  const DestructibleWall* wall_ = nullptr;
  engine::Ref<engine::Component> wallComponent_;
  std::vector<std::unique_ptr<Block>> blocks_;
};

}  // namespace kestrel::world
