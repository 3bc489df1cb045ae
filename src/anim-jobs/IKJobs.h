#pragma once
// Inverse kinematics jobs run by the graph's IK nodes inside animation script
// playables. HumanIKJob hands hand goals and a look-at target to the
// humanoid solve of the stream; LimbIKJob bends a three-bone chain (root,
// mid, end) by the law of cosines so the end reaches a target, then turns
// the end toward a target rotation. Both do nothing in the root-motion pass.

#include "engine/AnimationStream.h"

namespace kestrel {

struct HumanIKJob {
  float LeftHandPositionWeight = 0;
  float LeftHandRotationWeight = 0;
  float LeftHandUnused[2] = {0, 0};
  engine::Vector3 LeftHandPosition;
  engine::Quaternion LeftHandRotation{0, 0, 0, 0};
  float RightHandPositionWeight = 0;
  float RightHandRotationWeight = 0;
  float RightHandUnused[2] = {0, 0};
  engine::Vector3 RightHandPosition;
  engine::Quaternion RightHandRotation{0, 0, 0, 0};
  float LookAtClampWeight = 0;
  float LookAtUnused[2] = {0, 0};
  engine::Vector3 LookAtPosition;
  float LookAtEyesWeight = 0;
  float LookAtHeadWeight = 0;
  float LookAtBodyWeight = 0;

  void ProcessRootMotion(engine::AnimationStream&) {}
  /// On a humanoid stream: both hands' goals and weights, the look-at values, then the solve.
  void ProcessAnimation(engine::AnimationStream& stream);
};

/// A bone read through the stream; an invalid handle reads as the origin and identity.
struct BoneStreamHandle {
  engine::TransformStreamHandle Handle;

  bool IsValid(const engine::AnimationStream& stream) const { return Handle.IsValid(stream); }
  engine::Vector3 GetPosition(const engine::AnimationStream& stream) const;
  engine::Quaternion GetRotation(const engine::AnimationStream& stream) const;
  /// Writes only through a valid handle.
  void SetRotation(const engine::AnimationStream& stream, engine::Quaternion rotation) const;
};

struct LimbIKJob {
  BoneStreamHandle RootHandle;
  BoneStreamHandle MidHandle;
  BoneStreamHandle EndHandle;
  float PositionWeight = 0;
  float RotationWeight = 0;
  engine::Vector3 TargetPosition;
  engine::Quaternion TargetRotation = engine::Quaternion::identity();

  void ProcessRootMotion(engine::AnimationStream&) {}
  void ProcessAnimation(engine::AnimationStream& stream);

  /// The angle at the middle joint of a triangle with sides |p|, |q| and `across` (radians).
  static float TriangleAngle(float across, engine::Vector3 p, engine::Vector3 q);
};

}  // namespace kestrel
