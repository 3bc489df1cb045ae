#pragma once
// Test scenes' first-person controller and the driver of its model's
// animator: each frame the model copies the controller's pitch and eye height
// and its animator gets two smoothed planar velocities, a speed ratio and an
// integer locomotion state from the controller's motion state.

#include <array>
#include <string_view>

#include "app/walker/FirstPersonTestController.h"
#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Vector.h"

namespace kestrel::app {

/// The test model's animator parameter ids (hashes of fixed names).
struct TestAnimatorParams {
  /// Id 0 from one name, ids 1 to 10 from a table of ten, ids 11 to 21 from one name and a table of ten.
  static constexpr std::array<std::string_view, 22> kNames = {
      "State", "Idle",  "Walk",       "Run",   "Crouch", "Prone", "VelX",  "VelY",  "Jump",  "Fall", "Land",
      "Upper", "Aim",   "SpeedRatio", "Fire",  "Reload", "Lean",  "Turn",  "Hit",   "Death", "Climb", "Swim"};
  static const std::array<int, 22>& Ids();
  static int Get(int index) { return Ids()[static_cast<size_t>(index)]; }
  static constexpr int kState = 0, kSideways = 6, kForward = 7, kSpeedRatio = 13;
};

class TestControllerAnimator : public engine::Behaviour {
 public:
  engine::Ref<FirstPersonTestController> controller;
  engine::Ref<engine::Animator> animator;
  int lastState = -1;
  engine::Vector2 smoothed;

  void Bind();
  virtual engine::Vector2 LocalVelocity() const { return localVelocity_; }
  virtual void SetLocalVelocity(engine::Vector2 v) { localVelocity_ = v; }
  /// The integer state of a motion state, given whether the controller moves.
  static int StateFor(int motionState, bool moving);
  static float FactorFor(int motionState);

  void Update() override;

 protected:
  void Awake() override { Bind(); }

 private:
  void ApplyPitch();
  void ApplyHeight();
  void ComputeLocalVelocity();
  void ApplyMoveParameters();
  void ApplyState();
  engine::Vector2 localVelocity_;
};

}  // namespace kestrel::app
