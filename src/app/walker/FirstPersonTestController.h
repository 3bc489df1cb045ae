#pragma once
// A capsule walker for test scenes without a battle: keyboard and mouse move
// the character controller on the same object through five postures, with
// the speeds of a motion-speed row, gravity and the same input record the
// battle code reads. Its start coroutine brings up the resource manager and
// the config tables, so a test scene runs without the application's module
// start-up. It does not move before its speed row is loaded. Main thread only.

#include <array>
#include <memory>

#include "character/core/StateMachine.h"
#include "engine/Behaviour.h"
#include "engine/Coroutine.h"
#include "engine/Tween.h"
#include "engine/Vector.h"
#include "engine/physics/CharacterController.h"

namespace kestrel::config {
class MotionSpeedRow;
}

namespace kestrel::app {

class FirstPersonTestController;

class PostureState : public character::IState<PostureState> {
 public:
  explicit PostureState(FirstPersonTestController& owner) : owner_(owner) {}
  virtual void OnStanceA() {}
  virtual void OnStanceB() {}
  virtual void OnSprint() {}
  virtual void OnStandRequest() {}
  virtual void OnLeftGround() {}
  virtual void OnLanded() {}

 protected:
  FirstPersonTestController& owner_;
};

/// The animator driver's reference speeds by posture.
struct PostureSpeeds {
  float standSpeed = 3.5f;
  float crouchSpeed = 2.0f;
  float proneSpeed = 1.0f;
  float sprintSpeed = 5.5f;
};

class FirstPersonTestController final : public engine::Behaviour {
 public:
  enum PostureIndex { kProne = 0, kCrouch, kAirborne, kSprint, kStand };
  /// The eye heights; the standing one is exactly this float.
  static constexpr float kStandEye = 1.48279f;
  static constexpr float kCrouchEye = 1.0f;
  static constexpr float kProneEye = 0.45f;
  static constexpr float kGravity = 20.0f;
  static constexpr float kStepProbe = 0.3f;
  static constexpr int kSpeedRow = 3;

  // Key codes and the named axes the walker reads.
  static constexpr int kKeyQ = 113, kKeyE = 101, kKeyC = 99, kKeyZ = 122, kKeyEscape = 27, kKeyLeftShift = 304;
  static constexpr int kMouse0 = 0, kMouse1 = 1, kMouse2 = 2;
  static constexpr const char* kMoveX = "Horizontal";
  static constexpr const char* kMoveY = "Vertical";
  static constexpr const char* kLookX = "Mouse X";
  static constexpr const char* kLookY = "Mouse Y";
  /// The child activated once the tables are loaded.
  static constexpr const char* kReadyChild = "Ready";

  FirstPersonTestController();
  ~FirstPersonTestController() override;

  engine::Ref<engine::CharacterController> characterController;
  int postureType = 0;
  float eyeHeight = 0;
  engine::TweenPtr heightTween;
  const config::MotionSpeedRow* speedRow = nullptr;
  character::StateMachine<PostureState> postureMachine;
  std::array<std::unique_ptr<PostureState>, 5> postureStates;
  float speed = 0;
  engine::Vector3 localVelocity;
  float fallSpeed = 0;
  float yaw = 0;
  float pitch = 0;
  int leanState = 0;
  /// The planar world velocity of the last move (what the model's animator driver reads).
  engine::Vector3 velocity;
  /// Whether the cursor is locked (Mouse0 locks, Escape unlocks).
  bool cursorLocked = false;

  void TweenEyeHeight(float duration, float height);
  void SetPostureByMotionState(int motionState);
  int GetPostureType() const { return postureType; }
  engine::Vector3 GetLocalVelocity() const { return localVelocity; }
  float GetReferenceSpeed() const;
  float GetMaxSpeed() const;
  float GetSpeedCap() const;
  /// The battle settings' largest speed of the posture's motion state (the animator driver's ratio).
  float MaxSpeed() const;
  const config::MotionSpeedRow* GetSpeedRow() const { return speedRow; }
  void SetSpeedRow(const config::MotionSpeedRow* row) { speedRow = row; }
  PostureSpeeds& GetMotionSettings() { return postureSpeeds_; }
  PostureState* GetState(PostureIndex index) const { return postureStates[index].get(); }
  void ChangeState(PostureIndex index) { postureMachine.ChangeState(postureStates[index].get()); }

  /// The start coroutine's two steps (public for a test scene's own start).
  engine::Routine StartRoutine();
  void MakeStates();

  void Update() override;
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override;
  void Start() override;

 private:
  void ReadInput();
  void ApplyActions();
  void Look();
  void ApplyYaw();
  void Move();
  void MoveBy(const engine::Vector3& motion);
  PostureState* Current() const { return postureMachine.GetCurrent(); }
  PostureSpeeds postureSpeeds_;
};

}  // namespace kestrel::app
