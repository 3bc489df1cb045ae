#pragma once
// A place where a character climbs between two levels of the scene: from the
// lower approach side up to an exit on the upper level, or down again. Once,
// when it starts, the anchor caches its rotation and three world points (base
// behind it, raised above that, exit beyond) and swaps every box collider of
// its own object for a lightweight trigger that reports the character bodies
// touching it. It answers whether a touching character faces the side's way
// and which side it touched; the character's traversal states move it.
// Anchors are scene props, found in the battle's scene props by id.
// Main thread only.

#include "battle/context/BattleObjects.h"
#include "character/core/Character.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "engine/physics/Collider.h"
#include "render/props/SceneProp.h"

namespace kestrel::world {

class ITraversalAnchor {
 public:
  virtual ~ITraversalAnchor() = default;
  /// Whether the direction lies strictly within the side's entry angle.
  virtual bool IsEntryAngleValid(engine::Vector3 direction, const engine::Ref<engine::Collider>& collider) const = 0;
  virtual engine::Quaternion GetRotation() const = 0;
  virtual engine::Vector3 GetBasePoint() const = 0;
  virtual engine::Vector3 GetRaisedPoint() const = 0;
  virtual engine::Vector3 GetExitPoint() const = 0;
  virtual int32_t GetId() const = 0;
  /// The upper side's collider; any other one is the lower side.
  virtual bool IsOwnCollider(const engine::Ref<engine::Collider>& collider) const = 0;
};

// Also the character's anchor, so a sensed anchor object fills the agent's anchor table
// and the traversal states climb it.
class TraversalAnchor final : public render::ScenePropBase,
                              public ITraversalAnchor,
                              public character::ITraversalAnchor,
                              public battle::IScenePropKey {
 public:
  /// What the triggers report: the character bodies carry it.

  /// The upper side's collider, set in the scene.
  engine::Ref<engine::Collider> ownCollider;
  /// The raised point above the base point, metres.
  float height = 2.0f;

  /// Caches the pose and points and makes the triggers; runs when the component starts.
  void Setup();

  bool IsEntryAngleValid(engine::Vector3 direction, const engine::Ref<engine::Collider>& collider) const override;
  engine::Quaternion GetRotation() const override { return rotation_; }
  engine::Vector3 GetBasePoint() const override { return basePoint_; }
  engine::Vector3 GetRaisedPoint() const override { return raisedPoint_; }
  engine::Vector3 GetExitPoint() const override { return exitPoint_; }
  int32_t GetId() const override { return ScenePropBase::GetId(); }
  bool IsOwnCollider(const engine::Ref<engine::Collider>& collider) const override;
  engine::Quaternion GetAnchorRotation() const override { return rotation_; }
  /// The collider is an engine collider; the upper side's one gets on from the top.
  bool IsEntryFromTop(const void* collider) const override {
    return collider && collider == static_cast<const void*>(ownCollider.get());
  }
  int32_t GetPropId() const override { return ScenePropBase::GetId(); }

  void SetRotation(engine::Quaternion rotation) { rotation_ = rotation; }
  void SetBasePoint(engine::Vector3 point) { basePoint_ = point; }
  void SetRaisedPoint(engine::Vector3 point) { raisedPoint_ = point; }
  void SetExitPoint(engine::Vector3 point) { exitPoint_ = point; }

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override;

 private:
  engine::Quaternion rotation_ = engine::Quaternion::identity();
  engine::Vector3 basePoint_, raisedPoint_, exitPoint_;
};

}  // namespace kestrel::world
