#pragma once
// Turns its object by yaw and pitch input around the rotation it had when
// enabled, optionally smoothed. Active rotators list themselves. Nothing feeds
// input yet: the frame step turns by zero, which changes nothing. Main thread only.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Quaternion.h"
#include "engine/ScriptableObject.h"

namespace kestrel::world {

class LookRotatorSettings final : public engine::ScriptableObject {
 public:
  struct Limits {
    float min = -90;
    float max = 90;
  };
  bool smoothing = false;
  float pitchSpeed = 20;
  float yawSpeed = 20;
  float pitchLerpRate = 10;
  float yawLerpRate = 10;
  float rotationSlerpRate = 15;
  /// Both angles share them.
  Limits limits;
};

class LookRotator final : public engine::Behaviour {
 public:
  static constexpr float kMinInput = 0.001f;

  engine::Ref<LookRotatorSettings> settings;

  /// Turns by the input (degrees per second per unit, this frame's time); an input under the threshold does nothing.
  void Rotate(float dx, float dy);
  static void Register(LookRotator* rotator);
  static void Unregister(LookRotator* rotator);
  static const std::vector<LookRotator*>& Active();

  float GetPitch() const { return pitch_; }
  float GetYaw() const { return yaw_; }
  engine::Quaternion GetInitialRotation() const { return initial_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new LookRotator(*this));
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { Unregister(this); }
  void Update() override;

 private:
  float pitch_ = 0;
  float yaw_ = 0;
  engine::Quaternion initial_ = engine::Quaternion::identity();
  float smoothedPitch_ = 0;
  float smoothedYaw_ = 0;
};

}  // namespace kestrel::world
