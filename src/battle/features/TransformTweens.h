#pragma once
// Smooth moves, turns and scales of the battle's scene objects on session
// time (the tween components and their evaluation are the command facade's:
// a tween starts from the object's current local value through a recorded
// command), and the pose blend set: up to ten timed blends asked of a
// character's commander at once. Main thread only.

#include <optional>

#include "ecs/EntityId.h"
#include "ecs/PackedId.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::settings {

template <class V>
struct TweenArgs {
  float Duration = 0;
  V From{};
  V To{};
};

/// A duration and ten optional blends, applied in field order.
struct PoseBlendSet {
  float Duration = 0;
  std::optional<engine::Vector3> PositionB;
  std::optional<engine::Quaternion> RotationB;
  std::optional<engine::Quaternion> LookRotationB;
  std::optional<engine::Vector3> HeightOffset;
  std::optional<engine::Quaternion> AimRotationB;
  std::optional<engine::Vector3> Position;
  std::optional<engine::Quaternion> Rotation;
  std::optional<engine::Quaternion> LookRotation;
  std::optional<engine::Vector3> BodyVector;
  std::optional<engine::Quaternion> AimRotation;
};

class TransformTweens {
 public:
  /// The local value is `From` at once; then the object tweens to `To` over the duration (an
  /// object without a live entity is logged and nothing is submitted).
  static void MoveFromTo(engine::Transform& transform, const ecs::IdIndexPair& key, const TweenArgs<engine::Vector3>& args);
  static void RotateFromTo(engine::Transform& transform, const ecs::IdIndexPair& key,
                           const TweenArgs<engine::Quaternion>& args);
  static void ScaleFromTo(engine::Transform& transform, const ecs::IdIndexPair& key, const TweenArgs<engine::Vector3>& args);

  /// Ends the keyed object's running tween of that kind once, through the facade's stop command
  /// (not recorded: a replay does not stop it again).
  static void SendPositionCommand(ecs::PackedId id, int32_t index);
  static void SendRotationCommand(ecs::PackedId id, int32_t index);
  static void SendScaleCommand(ecs::PackedId id, int32_t index);

  /// The kind's blend step for one entity at the session time (an entity without a blend of
  /// that kind and its key is left alone).
  static void AdvancePositionTween(ecs::EntityId entity);
  static void AdvanceRotationTween(ecs::EntityId entity);
  /// The kind's request step for one entity: a pending request jumps to its start and blends.
  static void StartPositionRequest(ecs::EntityId entity);

  /// Each value the set has, in its order, with the set's duration (a character commander, or
  /// anything with its blend calls).
  template <class Commander>
  static void ApplyPoseBlendSet(Commander& c, const PoseBlendSet& s) {
    const float d = s.Duration;
    if (s.PositionB) c.BlendPositionToB(*s.PositionB, d);
    if (s.RotationB) c.BlendRotationToB(*s.RotationB, d);
    if (s.LookRotationB) c.BlendLookRotationToB(*s.LookRotationB, d);
    if (s.HeightOffset) c.BlendStateHeightTo(d, s.HeightOffset->x, s.HeightOffset->y, s.HeightOffset->z);
    if (s.AimRotationB) c.BlendAimRotationToB(d, s.AimRotationB->x, s.AimRotationB->y, s.AimRotationB->z, s.AimRotationB->w);
    if (s.Position) c.BlendPositionTo(*s.Position, d);
    if (s.Rotation) c.BlendRotationTo(*s.Rotation, d);
    if (s.LookRotation) c.BlendLookRotationTo(*s.LookRotation, d);
    if (s.BodyVector) c.BlendViewPointTo(*s.BodyVector, d);
    if (s.AimRotation) c.BlendAimRotationTo(d, s.AimRotation->x, s.AimRotation->y, s.AimRotation->z, s.AimRotation->w);
  }
};

}  // namespace kestrel::settings
