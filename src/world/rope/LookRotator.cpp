/*
 * Adds up scaled input into clamped pitch and yaw, turns them into a look direction and applies
 * that on top of the stored rotation. With smoothing, a second pair of angles trails the first,
 * and only that pair reaches the transform.
 */
#include "world/rope/LookRotator.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace kestrel::world {

namespace {
std::vector<LookRotator*>& List() {
  static std::vector<LookRotator*> list;
  return list;
}
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}  // namespace

void LookRotator::Register(LookRotator* rotator) {
  // Null and repeated entries are ignored. The list holds plain pointers, so a rotator has to
  // leave it before it is destroyed.
  if (rotator && std::find(List().begin(), List().end(), rotator) == List().end()) List().push_back(rotator);
}

void LookRotator::Unregister(LookRotator* rotator) { std::erase(List(), rotator); }

const std::vector<LookRotator*>& LookRotator::Active() { return List(); }

void LookRotator::OnEnable() {
  initial_ = transform()->rotation();
  Register(this);
}

void LookRotator::OnDisable() { Unregister(this); }

void LookRotator::Update() {
  if (settings) Rotate(0, 0);
}

void LookRotator::Rotate(float dx, float dy) {
  // The threshold applies to the squared length: an input of 0.03 gives 0.0009 and is dropped,
  // 0.04 gives 0.0016 and passes.
  if (dx * dx + dy * dy < kMinInput || !settings) return;
  const LookRotatorSettings& s = *settings;
  const float dt = engine::Time::deltaTime();
  pitch_ = engine::Mathf::Clamp(pitch_ + dy * s.pitchSpeed * dt, s.limits.min, s.limits.max);
  yaw_ = engine::Mathf::Clamp(yaw_ + dx * s.yawSpeed * dt, s.limits.min, s.limits.max);
  if (s.smoothing) {
    smoothedPitch_ = engine::Mathf::Lerp(smoothedPitch_, pitch_, dt * s.pitchLerpRate);
    smoothedYaw_ = engine::Mathf::Lerp(smoothedYaw_, yaw_, dt * s.yawLerpRate);
  } else {
    smoothedPitch_ = pitch_;
    smoothedYaw_ = yaw_;
  }
  const float sp = std::sin(smoothedPitch_ * kDegToRad);
  // The max keeps rounding from putting a negative number under the root.
  const float cp = std::sqrt(std::max(0.0f, 1 - sp * sp));
  // At zero pitch, yaw 0 looks along +z and yaw 90 along +x.
  const engine::Vector3 dir(cp * std::cos((90 - smoothedYaw_) * kDegToRad), sp,
                            cp * std::sin((90 - smoothedYaw_) * kDegToRad));
  engine::Quaternion q = initial_ * engine::Quaternion::LookRotation(dir);
  if (s.smoothing) q = engine::Quaternion::Slerp(transform()->rotation(), q, s.rotationSlerpRate * dt);
  transform()->SetRotation(q);
}

}  // namespace kestrel::world
