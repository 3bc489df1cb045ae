#pragma once
// The owner's own driving of a remotely viewed device (the scout drone) on the
// client that simulates it. While active it holds a pooled character-
// controller body and moves it with a small state machine (ground idle,
// drive, jump, fall); while the owner looks through the device it turns his
// look into the body yaw and aim and reports the pose at most 16 times a
// second. Three modes: driven (driver input), free (physics only, while not
// looked through) and fixed (no movement; the view turns within a yaw range
// around the body). Main thread only.

#include <memory>
#include <vector>

#include "character/remote_device/DeviceController.h"
#include "character/remote_device/DevicePanelState.h"
#include "engine/physics/CharacterController.h"

namespace kestrel::character {

class LocalDeviceController;
class DeviceFlightHelper;
class DeviceWeapon;

/// A movement state of the local driving.
class DeviceMoveState : public IState<DeviceMoveState> {
 public:
  explicit DeviceMoveState(LocalDeviceController& owner) : owner_(&owner) {}
  LocalDeviceController& GetOwner() const { return *owner_; }
  void SwitchTo();
  virtual bool IsOnGround() const { return false; }
  virtual void OnSpare() {}
  virtual void OnNoMoveInput() {}
  virtual void OnMoveInput() {}
  virtual void OnJump(float speed) { (void)speed; }
  virtual void OnGrounded() {}

 private:
  LocalDeviceController* owner_;
};

using DeviceMoveStateMachine = StateMachine<DeviceMoveState>;

class DeviceGroundIdleState final : public DeviceMoveState {
 public:
  using DeviceMoveState::DeviceMoveState;
  bool IsOnGround() const override { return true; }
  void OnUpdate() override;
  void OnMoveInput() override;
  void OnJump(float speed) override;
};

class DeviceDriveState final : public DeviceMoveState {
 public:
  using DeviceMoveState::DeviceMoveState;
  bool IsOnGround() const override { return true; }
  void OnUpdate() override;
  void OnNoMoveInput() override;
  void OnJump(float speed) override;
};

class DeviceJumpState final : public DeviceMoveState {
 public:
  /// A jump that never lands falls after this long (engine seconds).
  static constexpr float kMaxJumpTime = 3.0f;
  using DeviceMoveState::DeviceMoveState;
  void OnEnter(DeviceMoveState* previous) override;
  void OnUpdate() override;
  void OnGrounded() override;

 private:
  float start_ = 0;
};

class DeviceFallState final : public DeviceMoveState {
 public:
  using DeviceMoveState::DeviceMoveState;
  void OnUpdate() override;
  void OnGrounded() override;
};

/// Sends the device's pose when a component moved by 0.01 or more, at most every 1/16 s (unscaled
/// time). Bit 1 of the group mask checks position and body yaw, bit 2 the aim angles.
class DevicePoseReporter {
 public:
  static constexpr float kInterval = 0.0625f;
  static constexpr float kThreshold = 0.01f;
  explicit DevicePoseReporter(LocalDeviceController& owner) : owner_(&owner) {}
  void Reset(int mask);
  void ResetAll() { Reset(3); }
  void Update();
  int GetSendCount() const { return sends_; }

 private:
  LocalDeviceController* owner_;
  float lastSend_ = 0;
  int mask_ = 3;
  float x_ = 0, y_ = 0, z_ = 0, bodyYaw_ = 0, aimX_ = 0, aimY_ = 0, aimZ_ = 0;
  int sends_ = 0;
};

/// The stack of pooled device bodies (kept inactive between uses until the battle ends).
class DeviceBodyPool {
 public:
  /// Where the body prefab is loaded from.
  static constexpr const char* kFolder = "drones";
  static constexpr const char* kSubfolder = "body";
  static constexpr const char* kFile = "DroneBody";
  /// A pooled body (activated), else a new one in the battle's scene; null (logged) when the prefab
  /// does not load.
  static engine::Ref<engine::CharacterController> Acquire();
  /// Null or destroyed bodies are ignored.
  static void Release(const engine::Ref<engine::CharacterController>& body);
  static void Clear();
  static size_t Count();
};

class LocalDeviceController final : public DeviceController {
 public:
  /// Gravity on the body, units per second squared.
  static constexpr float kGravity = 10.0f;
  static constexpr float kLandingShakeTime = 0.2f;
  static constexpr float kLandingShakeStrongPart = 0.1f;

  explicit LocalDeviceController(IRemoteDevice& item);
  ~LocalDeviceController() override;

  void OnActivate() override;
  void OnDeactivate() override;
  void OnLaunch() override;
  void EnterControl() override;
  void ExitControl() override;
  void HandleControlInput() override;
  void UpdateControl() override;
  void TickUncontrolled() override;

  void ClearModes();
  void SetFreeMode();
  void SetFixedMode();
  bool IsFreeMode() const { return freeMode_; }
  bool IsFixedMode() const { return fixedMode_; }
  bool IsControlling() const { return controlling_; }
  void SetVelocity(engine::Vector3 v) { velocity_ = v; }
  engine::Vector3 GetVelocity() const { return velocity_; }
  bool IsOnGround() const;
  void ResetPoseReporter() { poseReporter_.ResetAll(); }
  void StartLandingShake() { landingShake_ = true; }
  bool IsLandingShake() const { return landingShake_; }
  bool CanMove() const;
  DeviceWeapon* GetWeapon() const { return weapon_.get(); }
  const engine::Ref<engine::CharacterController>& GetBody() const { return body_; }
  DeviceMoveStateMachine& GetMoveStateMachine() { return moveStateMachine_; }
  DeviceMoveState* GetMoveState() const { return moveStateMachine_.GetCurrent(); }
  DeviceGroundIdleState& GetGroundIdleState() { return groundIdleState_; }
  DeviceDriveState& GetDriveState() { return driveState_; }
  DeviceJumpState& GetJumpState() { return jumpState_; }
  DeviceFallState& GetFallState() { return fallState_; }
  DevicePoseReporter& GetPoseReporter() { return poseReporter_; }
  /// The device panel model: the one the battle's HUD slot holds (null without one).
  DevicePanelModel* GetPanelModel();
  /// Publishes a panel reset.
  void ResetPanel();

  // Pose source of the reporter.
  ecs::PackedId GetPoseId() const { return GetItemId(); }
  engine::Vector3 GetPosePosition() const { return GetItem().GetPosition(); }
  float GetPoseBodyYaw() const { return GetItem().GetRotation().eulerAngles().y; }
  engine::Vector3 GetPoseAimAngles() const { return GetItem().GetAimRotation().eulerAngles(); }

  void HandleMoveInput();
  /// The horizontal step of the drive state.
  void MoveStep();
  /// Gravity, the body's move, grounding and the position command.
  void Move();
  void NotifyGrounded();
  /// Ground friction of the idle state: brakes along the travel, zero below 0.2 squared.
  void ApplyGroundFriction();
  void UpdateLook();
  /// The look input's delta in degrees, both sensitivity factors 1.
  engine::Vector2 ReadLookDelta() const;
  /// Clamps into [min, max] with both bounds wrapped into 0..360 first; a range across 0 pulls an
  /// angle outside it to the nearer bound.
  static float ClampAngle(float angle, float min, float max);
  static float WrapAngle(float angle);

 private:
  engine::Vector2 ReadMoveInput(bool* jump) const;

  DeviceMoveStateMachine moveStateMachine_;
  DevicePoseReporter poseReporter_{*this};
  engine::Ref<engine::CharacterController> body_;
  bool freeMode_ = false;
  bool controlling_ = false;
  bool fixedMode_ = false;
  bool landingShake_ = false;
  float shakeTimer_ = 0;
  engine::Ref<DeviceFlightHelper> flightHelper_;
  engine::Vector3 velocity_;
  std::unique_ptr<DeviceWeapon> weapon_;
  DeviceFallState fallState_{*this};
  DeviceGroundIdleState groundIdleState_{*this};
  DeviceJumpState jumpState_{*this};
  DeviceDriveState driveState_{*this};
};

}  // namespace kestrel::character
