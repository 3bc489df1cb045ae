/*
 * Poses limbs directly on an animation stream. The humanoid job copies its fields into the human
 * view of the stream and leaves the solving to the engine, while the limb job works out its own
 * answer: it opens or closes the mid joint, reads the end bone back, then swings the root onto the
 * target. Its bone access goes through handles that are checked on each call, and it starts from
 * whatever pose the stream holds at that moment.
 */
#include "anim-jobs/IKJobs.h"

#include <algorithm>
#include <cmath>

#include "engine/Mathf.h"

namespace kestrel {

using engine::AvatarIKGoal;
using engine::Quaternion;
using engine::Vector3;

void HumanIKJob::ProcessAnimation(engine::AnimationStream& stream) {
  if (!stream.isHumanStream()) return;
  engine::AnimationHumanStream human = stream.AsHuman();
  human.SetGoalPosition(AvatarIKGoal::LeftHand, LeftHandPosition);
  human.SetGoalRotation(AvatarIKGoal::LeftHand, LeftHandRotation);
  human.SetGoalWeightPosition(AvatarIKGoal::LeftHand, LeftHandPositionWeight);
  human.SetGoalWeightRotation(AvatarIKGoal::LeftHand, LeftHandRotationWeight);
  human.SetGoalPosition(AvatarIKGoal::RightHand, RightHandPosition);
  human.SetGoalRotation(AvatarIKGoal::RightHand, RightHandRotation);
  human.SetGoalWeightPosition(AvatarIKGoal::RightHand, RightHandPositionWeight);
  human.SetGoalWeightRotation(AvatarIKGoal::RightHand, RightHandRotationWeight);
  human.SetLookAtBodyWeight(LookAtBodyWeight);
  human.SetLookAtClampWeight(LookAtClampWeight);
  human.SetLookAtEyesWeight(LookAtEyesWeight);
  human.SetLookAtHeadWeight(LookAtHeadWeight);
  human.SetLookAtPosition(LookAtPosition);
  // Comes last because the solve works from the goals and weights set above.
  human.SolveIK();
}

Vector3 BoneStreamHandle::GetPosition(const engine::AnimationStream& stream) const {
  return IsValid(stream) ? Handle.GetPosition(stream) : Vector3::zero();
}

Quaternion BoneStreamHandle::GetRotation(const engine::AnimationStream& stream) const {
  return IsValid(stream) ? Handle.GetRotation(stream) : Quaternion::identity();
}

void BoneStreamHandle::SetRotation(const engine::AnimationStream& stream, Quaternion rotation) const {
  if (IsValid(stream)) Handle.SetRotation(stream, rotation);
}

// Law of cosines: sides 3 and 4 with 5 across give acos(0), a right angle. The clamp turns an
// unreachable distance into a straight joint (1 and 1 with 3 across gives -3.5, so -1, so pi).
// Neither p nor q may have zero length, as both divide.
float LimbIKJob::TriangleAngle(float across, Vector3 p, Vector3 q) {
  const float lp = p.magnitude(), lq = q.magnitude();
  return std::acos(std::clamp((lp * lp + lq * lq - across * across) / (lp * lq) * 0.5f, -1.0f, 1.0f));
}

void LimbIKJob::ProcessAnimation(engine::AnimationStream& stream) {
  const Quaternion midRotation = MidHandle.GetRotation(stream);
  const Vector3 rootPos = RootHandle.GetPosition(stream);
  const Vector3 midPos = MidHandle.GetPosition(stream);
  const Vector3 endPos = EndHandle.GetPosition(stream);
  const Vector3 ab = midPos - rootPos;
  const Vector3 bc = endPos - midPos;
  const Vector3 ac = endPos - rootPos;
  // With weight 0 the target is the end's present position, so the chain keeps its shape and
  // direction.
  const Vector3 target = Vector3::Lerp(endPos, TargetPosition, PositionWeight);
  const Vector3 ae = target - rootPos;
  // A zero-length segment or a straight chain has no plane to bend in: only the swing below.
  const Vector3 normal = Vector3::Cross(ab, bc);
  if (ab.magnitude() > 1e-6f && bc.magnitude() > 1e-6f && normal.magnitude() > 1e-6f) {
    const float current = TriangleAngle(ac.magnitude(), ab, bc);
    const float wanted = TriangleAngle(ae.magnitude(), ab, bc);
    // A quaternion takes half the turn. Closing the joint from 90 to 60 degrees is a turn of +30
    // about the bend normal, so half is 15.
    const float half = (current - wanted) * 0.5f;
    const Vector3 axis = normal.normalized() * std::sin(half);
    MidHandle.SetRotation(stream, Quaternion(axis.x, axis.y, axis.z, std::cos(half)) * midRotation);
  }
  const Quaternion rootRotation = RootHandle.GetRotation(stream);
  // Read again because turning the mid bone has moved the end; the old position would give the
  // wrong swing.
  const Vector3 endNow = EndHandle.GetPosition(stream);
  RootHandle.SetRotation(stream, Quaternion::FromToRotation(endNow - rootPos, ae) * rootRotation);
  EndHandle.SetRotation(stream, Quaternion::Lerp(EndHandle.GetRotation(stream), TargetRotation, RotationWeight));
}

}  // namespace kestrel
