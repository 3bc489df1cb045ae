#pragma once
// The camera that moves out from a battle target to a free viewpoint near it
// and closes in again while the game runs slowed down: after a delay the time
// scale drops to the slow-motion value; the outward and closing moves run on
// unscaled time, so they keep their real length; at the end the saved time
// scale comes back and the completion callback runs once. Timing comes from
// the battle settings' target view group. Main thread only.

#include <functional>

#include "battle/session/CameraRig.h"
#include "battle/session/Focus.h"
#include "battle/session/SessionCameras.h"
#include "character/core/BattleTimer.h"
#include "character/core/MotionBody.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::settings {

/// What the camera views: a pose and a second pose (the frame the viewpoints are taken in).
class ITargetViewSubject {
 public:
  virtual ~ITargetViewSubject() = default;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual engine::Quaternion GetRotation() const = 0;
  virtual engine::Vector3 GetSecondPoint() const = 0;
  virtual engine::Quaternion GetSecondRotation() const = 0;
};

class TargetViewCamera final : public character::ISessionObject, public battle::ICameraTarget {
 public:
  /// The settings group's values, in field order.
  enum Setting { kDelay, kSlowScale, kOutDuration, kDistance, kHeight, kThickness, kCloseFraction, kCloseDuration };

  TargetViewCamera();
  ~TargetViewCamera() override;
  TargetViewCamera(const TargetViewCamera&) = delete;
  TargetViewCamera& operator=(const TargetViewCamera&) = delete;

  /// Starts the sequence on the target (which must outlive it or be reset).
  void Start(ITargetViewSubject* target, std::function<void()> onFinished);
  void SaveTimeScale();
  void RestoreTimeScale();
  float GetSavedTimeScale() const { return savedTimeScale_; }
  /// Advances both timers (the owner calls it once per frame).
  void Tick();
  /// Forgets the target and the callback; the timers run on.
  void Reset();
  /// Cuts a running sequence short: the timers stop, the saved time scale comes back, the
  /// target and the callback are forgotten (the callback does not run). Nothing while idle.
  void Cancel();
  /// The viewpoint the sequence moves out to: the first free one of back, right, forward, left
  /// (in the target's second frame), else the one behind.
  engine::Vector3 FindViewpoint() const;
  character::MotionBody& GetBody() { return body_; }
  bool IsRunning() const { return (timerA_ && timerA_->IsRunning()) || (timerB_ && timerB_->IsRunning()); }

  // The pose the camera takes, written in both of the camera's steps.
  void GetPose(battle::CameraPose& pose);
  void UpdatePose(battle::CameraPose& pose) override { GetPose(pose); }
  void LateUpdatePose(battle::CameraPose& pose) override { GetPose(pose); }
  battle::ICameraTarget* GetCameraTarget() override { return this; }

 private:
  void StartClosingMove(engine::Vector3 viewpoint);
  void Finish();

  character::MotionBody body_;
  ITargetViewSubject* target_ = nullptr;
  character::BattleTimer* timerA_ = nullptr;
  character::BattleTimer* timerB_ = nullptr;
  float savedTimeScale_ = 1.0f;
  std::function<void()> onFinished_;
};

/// A battle character as the target view's subject: its position and rotation for both poses.
class CharacterViewSubject final : public ITargetViewSubject {
 public:
  battle::IBattleCharacter* character = nullptr;
  engine::Vector3 GetPosition() const override;
  engine::Quaternion GetRotation() const override;
  engine::Vector3 GetSecondPoint() const override { return GetPosition(); }
  engine::Quaternion GetSecondRotation() const override { return GetRotation(); }
};

/// The target view as the battle session's focus: the camera ticks while it is the focus; a focus
/// that moves elsewhere mid-sequence cuts it short, so the time scale never stays slowed.
class TargetViewFocus final : public battle::ITargetViewFocus {
 public:
  explicit TargetViewFocus(TargetViewCamera& camera) : camera_(camera) {}
  void SaveTimeScale() override { camera_.SaveTimeScale(); }
  void StartOn(battle::IBattleCharacter* character, std::function<void()> onFinished) override;
  bool IsRunning() const override { return camera_.IsRunning(); }
  battle::ICameraTarget* GetCameraTarget() override { return &camera_; }
  void OnFocusUpdate() override { camera_.Tick(); }
  void OnFocusExit() override { camera_.Cancel(); }

 private:
  TargetViewCamera& camera_;
  CharacterViewSubject subject_;
};

}  // namespace kestrel::settings
