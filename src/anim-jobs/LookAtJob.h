#pragma once
// Turns a character's upper body toward a world point inside the graph: up
// to three spine bones first (each by the spine weight curve along the
// chain), then the head. The angle limit keeps targets far off the current
// look direction from pulling the chain all the way: past (1 - limit) x 180
// degrees the pull falls off, eased by sine passes. Works on the stream only
// and keeps no state between evaluations.

#include <array>

#include "engine/AnimationStream.h"
#include "anim-jobs/SampledAnimationCurve.h"

namespace kestrel {

struct LookAtBone {
  engine::TransformStreamHandle Handle;
  /// The bone-local direction that faced the character's forward when bound.
  engine::Vector3 LocalForward;

  /// The handle must be valid.
  engine::Vector3 GetDirection(const engine::AnimationStream& stream) const;
  bool IsValid(const engine::AnimationStream& stream) const { return Handle.IsValid(stream); }
  /// Turns the bone so its look axis moves toward `direction` by `weight`; nothing when invalid.
  void AimAt(const engine::AnimationStream& stream, engine::Vector3 direction, float weight) const;
  engine::Vector3 GetPosition(const engine::AnimationStream& stream) const;
  engine::Quaternion GetRotation(const engine::AnimationStream& stream) const;
  void SetRotation(const engine::AnimationStream& stream, engine::Quaternion rotation) const;
};

struct LookAtJob {
  SampledAnimationCurve SpineWeightCurveJob;
  float AngleLimit = 0.5f;
  float EaseIterations = 2;
  LookAtBone Head;
  float HeadWeight = 0.5f;
  std::array<LookAtBone, 3> Spine;
  float SpineWeight = 0.5f;
  engine::Vector3 Target;

  /// The lowest valid spine bone (2, else 1, else 0) is the chain base.
  engine::Vector3 GetChainBasePosition(const engine::AnimationStream& stream) const;
  engine::Vector3 GetChainBaseDirection(const engine::AnimationStream& stream) const;
  bool IsSpineMissing(const engine::AnimationStream& stream) const { return !Spine[0].IsValid(stream); }
  void SolveSpine(const engine::AnimationStream& stream) const;
  engine::Vector3 GetHeadDirection(const engine::AnimationStream& stream) const { return Head.GetDirection(stream); }
  engine::Vector3 GetHeadPosition(const engine::AnimationStream& stream) const { return Head.GetPosition(stream); }
  bool IsHeadMissing(const engine::AnimationStream& stream) const { return !Head.IsValid(stream); }
  void SolveHead(const engine::AnimationStream& stream) const;
  void ProcessRootMotion(engine::AnimationStream&) {}
  void ProcessAnimation(engine::AnimationStream& stream);
  /// The direction each of `count` bones shall point along, from `from` toward `to`.
  void ComputeChainDirections(engine::Vector3* dirs, int length, int count, engine::Vector3 from, engine::Vector3 to,
                              float limit) const;

 private:
  const LookAtBone& ChainBase(const engine::AnimationStream& stream) const;
};

}  // namespace kestrel
