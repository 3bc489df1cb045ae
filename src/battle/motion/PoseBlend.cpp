/*
 * Moves a presented pose towards its target by a share that grows with elapsed time, then snaps to
 * it.
 */
#include "battle/motion/PoseBlend.h"

#include "engine/Time.h"

namespace kestrel::battle {

void PoseBlend::Update(PresentedPose& pose, const engine::Vector3& targetPosition,
                       const engine::Quaternion& targetRotation) {
  Update(pose, targetPosition, targetRotation, engine::Time::deltaTime());
}

void PoseBlend::Update(PresentedPose& pose, const engine::Vector3& targetPosition,
                       const engine::Quaternion& targetRotation, float deltaTime) {
  elapsed_ += deltaTime;
  // Also catches a duration of 0, so the division below never sees it.
  if (elapsed_ >= duration_) {
    active_ = false;
    pose.Position = targetPosition;
    pose.Rotation = targetRotation;
    return;
  }
  // The share applies to the remaining gap: with duration 1 and steps of 0.25, the gap left is
  // 0.75, 0.375, then about 0.09.
  const float t = elapsed_ / duration_;
  pose.Position = pose.Position + (targetPosition - pose.Position) * t;
  pose.Rotation = engine::Quaternion::SlerpUnclamped(pose.Rotation, targetRotation, t);
}

}  // namespace kestrel::battle
