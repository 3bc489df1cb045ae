#pragma once
// A capsule moved by Move rather than by simulation: it slides along what it
// hits, climbs steps up to `stepOffset`, walks on slopes up to `slopeLimit`
// degrees and keeps `skinWidth` between itself and what it touches. Its
// capsule is upright, `height` end to end, at `center` in its transform's
// space; it blocks other moves and queries like any collider and passes
// through triggers. Move reports what the capsule touched (sides, above,
// below) and calls OnControllerColliderHit on the object's behaviours once
// per collider touched, in the order of touching.
//
// With overlap recovery on, a move first pushes the capsule out of colliders
// it overlaps; with it off, overlaps are left and only new contacts block.

#include "engine/Component.h"
#include "engine/physics/Collider.h"

namespace kestrel::engine {

class CharacterController;

/// What a character controller's move hit.
struct ControllerColliderHit {
  Ref<CharacterController> controller;
  Ref<Collider> collider;
  Vector3 point;
  Vector3 normal;
  /// The move's direction and length (the whole motion asked for).
  Vector3 moveDirection;
  float moveLength = 0;
  Ref<GameObject> gameObject() const;
  Ref<Transform> transform() const;
  Ref<Rigidbody> rigidbody() const;
};

class CharacterController final : public Collider {
 public:
  CharacterController() = default;

  /// Moves by `motion` (metres, not per second); returns what was touched.
  CollisionFlags Move(Vector3 motion);
  CollisionFlags collisionFlags() const { return flags_; }
  /// Touched the ground during the last move.
  bool isGrounded() const { return HasFlag(flags_, CollisionFlags::Below); }
  /// The last move's displacement over the frame's delta time.
  Vector3 velocity() const { return velocity_; }

  Vector3 center() const { return center_; }
  void SetCenter(Vector3 c);
  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }
  void SetHeight(float h);
  /// Degrees, 0..180.
  float slopeLimit() const { return slopeLimit_; }
  void SetSlopeLimit(float degrees);
  float stepOffset() const { return stepOffset_; }
  void SetStepOffset(float offset);
  float skinWidth() const { return skinWidth_; }
  void SetSkinWidth(float width);
  /// A move shorter than this does nothing.
  float minMoveDistance() const { return minMoveDistance_; }
  void SetMinMoveDistance(float d);
  bool enableOverlapRecovery() const { return overlapRecovery_; }
  void SetEnableOverlapRecovery(bool on) { overlapRecovery_ = on; }

 private:
  Vector3 center_;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  float slopeLimit_ = 45.0f;
  float stepOffset_ = 0.3f;
  float skinWidth_ = 0.08f;
  float minMoveDistance_ = 0.001f;
  bool overlapRecovery_ = true;
  CollisionFlags flags_ = CollisionFlags::None;
  Vector3 velocity_;
};

}  // namespace kestrel::engine
