#pragma once
// The block colliders of a destructible wall's fracture instance, in block
// order (a block stands while its collider is enabled), and the way the
// culling and the hit code reach the wall that owns them: the wall sits
// above this library, so it is known through IDestructibleWall. The layer
// the set's object had when it woke is what the ray-culled renderer gives
// back when it shows the wall again. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ecs/PackedId.h"
#include "engine/Behaviour.h"
#include "engine/Vector.h"
#include "engine/physics/Collider.h"

namespace kestrel::render {

class IDestructibleWall {
 public:
  virtual ~IDestructibleWall() = default;
  /// -1 for a collider that is not one of the wall's blocks.
  virtual int GetBlockIndex(const engine::Collider* collider) const = 0;
  virtual std::optional<engine::Vector3> GetBlockWorldPoint(const engine::Collider* collider) const = 0;
  /// The network id of a block, in the number space of what encloses the wall.
  virtual std::optional<ecs::PackedId> GetBlockId(int block) const = 0;
  /// The wall's decals shown or hidden with the wall (the culling hides the wall's renderer).
  virtual void SetRendererVisible(bool visible) = 0;
};

class WallColliderSet final : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Collider>> colliders;

  /// The owner's component is what tells whether the owner is still there.
  void SetOwner(IDestructibleWall* wall, engine::Ref<engine::Component> wallComponent) {
    owner_ = wall;
    ownerComponent_ = std::move(wallComponent);
  }
  IDestructibleWall* GetOwner() const { return ownerComponent_ ? owner_ : nullptr; }
  int GetLayer() const { return layer_; }
  std::optional<engine::Vector3> GetBlockWorldPoint(const engine::Collider* collider) const;
  std::optional<ecs::PackedId> GetBlockId(const engine::Collider* collider) const;

  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void Awake() override;

 private:
  IDestructibleWall* owner_ = nullptr;
  engine::Ref<engine::Component> ownerComponent_;
  int layer_ = 0;
};

}  // namespace kestrel::render
