#pragma once
// The pose stream of a playables graph. When a graph with an animation
// output is evaluated, after the script behaviours' frame callbacks, the
// output's source is posed onto the transforms below the target animator:
// clips sample their transform curves at their local time, mixers blend their
// inputs by weight, a layer mixer lays each layer over the ones before (an
// additive layer adds its change from the start pose; a mask limits a layer to
// its transforms), and an animation script playable first poses its inputs as
// a mixer does, then runs its job's ProcessRootMotion and ProcessAnimation on
// the stream. Inputs of weight 0 are skipped; a paused script playable passes
// its inputs through without running its job. Everything runs on the main
// thread inside Evaluate, in graph order.
//
// Bound transforms (animated by a curve of a clip the graph has played, or
// bound through a stream handle) start every evaluation from their rest pose
// (their pose when the animator first bound them) and are written back after
// it; the others start from their scene pose and are never written. The
// animator's own transform is read from the scene and never written.
//
// A humanoid stream (the animator's avatar is human) carries hand goals and
// look-at values for the evaluation; SolveIK applies our own solve and records
// its inputs on the animator (Animator::lastHumanIK):
//  - each hand with a position weight above 0: the arm's two bones (upper and
//    lower arm) bend and swing so the hand reaches lerp(hand, goal, weight),
//    as a two-bone chain solved by the law of cosines (a zero-length segment
//    or a straight chain only swings); with a rotation weight above 0 the
//    hand's rotation is lerped toward the goal rotation;
//  - with a look-at position set: the chest (upper chest, else chest, else
//    spine) turns by the body weight, then the head by the head weight, each
//    from the direction it faced the animator's forward in the rest pose
//    toward the point, the turn limited to (1 - clamp weight) x 180 degrees.
//    The eyes weight is recorded only.

#include <cstdint>

#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::engine {

class Animator;
class Transform;
class AnimationHumanStream;

namespace detail {
class PoseBinding;
struct PoseEntry;
}  // namespace detail

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

/// The goals and look-at values of one humanoid evaluation (also what the
/// last SolveIK received).
struct HumanIKInputs {
  struct Goal {
    Vector3 position;
    Quaternion rotation = Quaternion::identity();
    float positionWeight = 0;
    float rotationWeight = 0;
  };
  Goal goals[4];
  bool lookAtSet = false;
  Vector3 lookAtPosition;
  float lookAtClampWeight = 0.5f;
  float lookAtBodyWeight = 0;
  float lookAtHeadWeight = 1;
  float lookAtEyesWeight = 0;
  /// Solves run so far on this animator.
  int solveCount = 0;
};

class AnimationStream {
 public:
  AnimationStream() = default;
  /// Only inside a job's callbacks.
  bool isValid() const { return binding_ != nullptr; }
  bool isHumanStream() const;
  /// The humanoid view; an invalid one on a generic stream.
  AnimationHumanStream AsHuman() const;
  float deltaTime() const { return deltaTime_; }
  /// The animator being posed (null outside an evaluation).
  Animator* animator() const;

 private:
  friend class TransformStreamHandle;
  friend class AnimationHumanStream;
  friend struct StreamAccess;
  friend class Animator;
  AnimationStream(detail::PoseBinding* binding, detail::PoseEntry* pose, float deltaTime)
      : binding_(binding), pose_(pose), deltaTime_(deltaTime) {}
  detail::PoseBinding* binding_ = nullptr;
  detail::PoseEntry* pose_ = nullptr;
  float deltaTime_ = 0;
};

class AnimationHumanStream {
 public:
  bool isValid() const { return stream_.isValid(); }
  Vector3 GetGoalPosition(AvatarIKGoal goal) const;
  void SetGoalPosition(AvatarIKGoal goal, Vector3 position);
  Quaternion GetGoalRotation(AvatarIKGoal goal) const;
  void SetGoalRotation(AvatarIKGoal goal, Quaternion rotation);
  float GetGoalWeightPosition(AvatarIKGoal goal) const;
  /// Weights are clamped to 0..1.
  void SetGoalWeightPosition(AvatarIKGoal goal, float weight);
  float GetGoalWeightRotation(AvatarIKGoal goal) const;
  void SetGoalWeightRotation(AvatarIKGoal goal, float weight);
  void SetLookAtPosition(Vector3 position);
  void SetLookAtClampWeight(float weight);
  void SetLookAtBodyWeight(float weight);
  void SetLookAtHeadWeight(float weight);
  void SetLookAtEyesWeight(float weight);
  /// The solve described at the top; nothing on an invalid stream.
  void SolveIK();

 private:
  friend class AnimationStream;
  explicit AnimationHumanStream(AnimationStream stream) : stream_(stream) {}
  HumanIKInputs* Inputs() const;
  AnimationStream stream_;
};

/// A transform below an animator, read and written through that animator's
/// streams. Using a handle that is not valid for the stream raises
/// std::invalid_argument.
class TransformStreamHandle {
 public:
  TransformStreamHandle() = default;
  /// The stream is the animator's and the transform is alive below it.
  bool IsValid(const AnimationStream& stream) const;
  Vector3 GetPosition(const AnimationStream& stream) const;
  void SetPosition(const AnimationStream& stream, Vector3 position) const;
  Quaternion GetRotation(const AnimationStream& stream) const;
  void SetRotation(const AnimationStream& stream, Quaternion rotation) const;
  Vector3 GetLocalPosition(const AnimationStream& stream) const;
  void SetLocalPosition(const AnimationStream& stream, Vector3 position) const;
  Quaternion GetLocalRotation(const AnimationStream& stream) const;
  void SetLocalRotation(const AnimationStream& stream, Quaternion rotation) const;
  Vector3 GetLocalScale(const AnimationStream& stream) const;
  void SetLocalScale(const AnimationStream& stream, Vector3 scale) const;

  const Ref<Transform>& transform() const { return transform_; }

 private:
  friend class Animator;
  TransformStreamHandle(Ref<Animator> animator, Ref<Transform> transform)
      : animator_(animator), transform_(transform) {}
  int Index(const AnimationStream& stream) const;
  int Require(const AnimationStream& stream) const;
  Ref<Animator> animator_;
  Ref<Transform> transform_;
};

/// Any scene transform, read and written directly during an animator's
/// evaluation. Using one that is not valid raises std::invalid_argument.
class TransformSceneHandle {
 public:
  TransformSceneHandle() = default;
  /// The transform and the animator that bound it are alive.
  bool IsValid(const AnimationStream& stream) const;
  Vector3 GetPosition(const AnimationStream& stream) const;
  void SetPosition(const AnimationStream& stream, Vector3 position) const;
  Quaternion GetRotation(const AnimationStream& stream) const;
  void SetRotation(const AnimationStream& stream, Quaternion rotation) const;
  Vector3 GetLocalPosition(const AnimationStream& stream) const;
  void SetLocalPosition(const AnimationStream& stream, Vector3 position) const;
  Quaternion GetLocalRotation(const AnimationStream& stream) const;
  void SetLocalRotation(const AnimationStream& stream, Quaternion rotation) const;

  const Ref<Transform>& transform() const { return transform_; }

 private:
  friend class Animator;
  TransformSceneHandle(Ref<Animator> animator, Ref<Transform> transform) : animator_(animator), transform_(transform) {}
  Transform& Require(const AnimationStream& stream) const;
  Ref<Animator> animator_;
  Ref<Transform> transform_;
};

}  // namespace kestrel::engine
