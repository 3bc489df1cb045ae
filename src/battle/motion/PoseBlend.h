#pragma once
// Smooths a jump of a character's presented pose: for the blend's duration
// each frame moves the pose part of the way from where it is to the target,
// so the motion eases out and lands on the target at the end. One per agent.

#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {

struct PresentedPose {
  engine::Vector3 Position;
  engine::Quaternion Rotation = engine::Quaternion::identity();
};

class PoseBlend {
 public:
  bool IsActive() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  void Start(float duration) {
    active_ = true;
    duration_ = duration;
    elapsed_ = 0;
  }
  /// One frame of the engine's frame time.
  void Update(PresentedPose& pose, const engine::Vector3& targetPosition, const engine::Quaternion& targetRotation);
  void Update(PresentedPose& pose, const engine::Vector3& targetPosition, const engine::Quaternion& targetRotation,
              float deltaTime);
  float GetElapsed() const { return elapsed_; }

 private:
  bool active_ = false;
  float duration_ = 0;
  float elapsed_ = 0;
};

}  // namespace kestrel::battle
