#pragma once
// The 25 movement states of the local character and the set the agent makes
// once: stances and the timed changes between them, the mounted-gun posture,
// airborne, obstacles, traversal anchors, the rope states, the knock-down and
// the downed forms. States reach each other only through the set.

#include <array>
#include <cstdint>
#include <memory>

#include "character/movement/MovementState.h"
#include "character/operations/AgentOperation.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::character {

// ---- stances ----

class StandState final : public MovementState {
 public:
  using MovementState::MovementState;
  void Enter(bool report);
  float GetMoveSpeed() const override;
  void RequestCrouch(bool report) override;
  void RequestProne(uint8_t proneKind) override;
  void OnSprintInput() override;
  void OnAltSprintInput() override { OnSprintInput(); }
  void RequestMountedGun() override;
  void UseObstacle(IObstacle* obstacle, const ObstacleInfo& info) override;
  void OnLeftGround() override;
  void OnDowned() override;
  void OnExit() override;
  void OnUpdate() override;

 private:
  void EntryWork() override;
  bool report_ = true;
};

class CrouchState final : public MovementState {
 public:
  using MovementState::MovementState;
  void Enter(bool report);
  float GetMoveSpeed() const override;
  void RequestStand(bool report) override;
  void RequestProne(uint8_t proneKind) override;
  void OnSprintInput() override;
  void UseObstacle(IObstacle* obstacle, const ObstacleInfo& info) override;
  void OnLeftGround() override;
  void OnDowned() override;
  bool AcceptsItemState(const ActionState& itemState) const override;
  float GetStanceChangeDelay(uint8_t requiredStance) const override;
  void OnUpdate() override;

 private:
  void EntryWork() override;
  bool report_ = true;
};

class SprintState final : public MovementState {
 public:
  using MovementState::MovementState;
  void Enter() { Change(); }
  float GetMoveSpeed() const override;
  void RequestStand(bool report) override;
  void RequestCrouch(bool report) override;
  void RequestProne(uint8_t proneKind) override;
  void UseObstacle(IObstacle* obstacle, const ObstacleInfo& info) override;
  void OnLeftGround() override;
  void OnDowned() override;
  void OnUpdate() override;

 private:
  void EntryWork() override;
};

class ProneState final : public MovementState {
 public:
  using MovementState::MovementState;
  /// Kind 4 or 5 shows and reports that prone at once; another kind does nothing.
  void Enter(uint8_t proneKind);
  float GetMoveSpeed() const override;
  void RequestStand(bool report) override;
  void RequestCrouch(bool report) override;
  void OnSprintInput() override;
  void OnLeftGround() override;
  void OnDowned() override;
  void OnUpdate() override;

 private:
  void EntryWork() override;
  /// The kind of the current prone motion (4 or 36 give 4, 5 or 35 give 5), 0 in another.
  uint8_t CurrentKind() const;
  void UpdateVariant();
  float switchEnd_ = 0;
};

/// Stand or crouch to prone: the kind and the end time.
class ToProneState : public MovementState {
 public:
  using MovementState::MovementState;
  void Enter(uint8_t proneKind);
  void RequestStand(bool report) override;
  void RequestCrouch(bool report) override;
  void OnSprintInput() override;
  void OnLeftGround() override;
  void OnDowned() override;
  void OnUpdate() override;
  uint8_t GetProneKind() const { return proneKind_; }

 protected:
  virtual float Duration() const = 0;
  float end_ = 0;
  uint8_t proneKind_ = 4;
};

class StandToProneState final : public ToProneState {
 public:
  using ToProneState::ToProneState;
  bool AllowsItemSwitch() const override { return false; }

 private:
  float Duration() const override;
  void EntryWork() override;
};

class CrouchToProneState final : public ToProneState {
 public:
  using ToProneState::ToProneState;

 private:
  float Duration() const override;
  void EntryWork() override;
};

/// Prone to stand or crouch: the motion and report of the prone kind, then the end time.
class FromProneState : public MovementState {
 public:
  using MovementState::MovementState;
  void Enter(uint8_t proneKind);
  void OnLeftGround() override;
  void OnUpdate() override;

 protected:
  /// Motion and report for prone kind 4, and for 5.
  struct Codes {
    int32_t motion4, report4, motion5, report5;
  };
  virtual Codes GetCodes() const = 0;
  virtual float Duration() const = 0;
  /// Enters the stance the change ends in.
  virtual void Finish() = 0;
  /// Whether the look is still updated in the frame the change ends.
  virtual bool LooksOnFinish() const = 0;

 private:
  void EntryWork() override;
  float end_ = 0;
};

class ProneToStandState final : public FromProneState {
 public:
  using FromProneState::FromProneState;
  void RequestCrouch(bool report) override;
  void RequestProne(uint8_t proneKind) override;
  void OnDowned() override;

 private:
  Codes GetCodes() const override { return {23, 15, 31, 16}; }
  float Duration() const override;
  void Finish() override;
  bool LooksOnFinish() const override { return false; }
};

class ProneToCrouchState final : public FromProneState {
 public:
  using FromProneState::FromProneState;
  void RequestStand(bool report) override;
  void RequestProne(uint8_t proneKind) override;
  void OnSprintInput() override;
  void OnDowned() override;

 private:
  Codes GetCodes() const override { return {22, 17, 32, 18}; }
  float Duration() const override;
  void Finish() override;
  bool LooksOnFinish() const override { return true; }
};

class MountedGunState final : public MovementState {
 public:
  using MovementState::MovementState;
  void Enter() { Change(); }
  void RequestStand(bool report) override;
  void OnDowned() override;
  void OnUpdate() override;

 private:
  void EntryWork() override;
};

// ---- airborne, obstacles, traversal anchors ----

/// The states below answer being downed with the downed state.
class DownableState : public MovementState {
 public:
  using MovementState::MovementState;
  void OnDowned() override;
};

class AirborneState final : public DownableState {
 public:
  using DownableState::DownableState;
  void Enter() { Change(); }
  void OnAgentTick() override;
  void OnLanded() override;
  void OnUpdate() override;

 private:
  void EntryWork() override;
  int32_t previousMotion_ = 0;
};

class ObstacleClimbState final : public DownableState {
 public:
  using DownableState::DownableState;
  void Enter(const ObstacleInfo& info);
  void OnUpdate() override;
  void OnExit() override;

 private:
  void EntryWork() override;
  float end_ = 0;
  engine::Vector3 target_;
};

class ObstacleVaultState final : public DownableState {
 public:
  using DownableState::DownableState;
  void Enter(const ObstacleInfo& info);
  bool AllowsItemSwitch() const override { return false; }
  void OnUpdate() override;
  void OnExit() override;

 private:
  void EntryWork() override;
  ObstacleInfo info_;
};

class AnchorClimbEnterState final : public DownableState {
 public:
  using DownableState::DownableState;
  ~AnchorClimbEnterState() override { BattleTimer::Stop(timer_); }
  void Enter(const void* collider);
  bool AllowsItemSwitch() const override { return false; }
  void OnUpdate() override;
  void OnExit() override;
  bool IsFromTop() const { return fromTop_; }

 private:
  void EntryWork() override;
  void OnSwitched();
  bool fromTop_ = false;
  BattleTimer* timer_ = nullptr;
};

class AnchorClimbState final : public DownableState {
 public:
  using DownableState::DownableState;
  void Enter() { Change(); }
  float GetMoveSpeed() const override;
  void OnUpdate() override;

 private:
  void EntryWork() override;
};

class AnchorClimbExitState final : public DownableState {
 public:
  using DownableState::DownableState;
  /// Starts the whole exit (motion, blends, timer, request 117), then asks the machine.
  void Enter(const ITraversalAnchor& anchor, bool atTop);
  void OnUpdate() override;
  void OnExit() override;

 private:
  void EntryWork() override;
};

// ---- rope ----

class RopeEntryState final : public DownableState {
 public:
  using DownableState::DownableState;
  /// A kind outside 1 to 4 is logged and enters nothing.
  void EnterWith(const RopeTargetResult& result);
  bool AllowsItemSwitch() const override { return false; }

 private:
  void EntryWork() override;
  RopeTargetResult result_;
  int32_t motion_ = 0;
};

class RappelState final : public DownableState {
 public:
  using DownableState::DownableState;
  /// Index 1 to 4 picks the type from [1, 2, 2, 1]; the hands go back to the slot item.
  void EnterWithType(int32_t index);
  void EnterAt(const engine::Vector3& point);
  void EnterUpright();
  float GetMoveSpeed() const override;
  void RequestStand(bool report) override;
  void RequestRappelFlip() override;
  void OnUpdate() override;
  /// Whether the flip button may flip now; a refusal by the held item gives its tip.
  bool CanFlip(int32_t& tipTextId) const;
  /// 1 upright, 2 inverted, 3 flipping to inverted, 4 flipping to upright.
  int32_t GetType() const { return type_; }
  float GetBlend() const { return blend_; }
  bool IsCurrentRope(const IRopeTarget& target) const;

 private:
  void EntryWork() override;
  void FlipStep();
  void WallProbe();
  void ExitProbe();
  void BlendAim(const engine::Quaternion& target, float minPitch, float maxPitch);
  engine::Quaternion BaseRotation() const;
  int32_t type_ = 1;
  float flipStart_ = 0;
  float flipEnd_ = 0;
  engine::Quaternion upright_ = engine::Quaternion::identity();
  engine::Quaternion inverted_ = engine::Quaternion::identity();
  float blend_ = 0;
};

/// Leaving the rope to the ground (land) or over the top (climb out).
class RopeExitState : public DownableState {
 public:
  using DownableState::DownableState;
  void Enter(int32_t type, const engine::Vector3& point, const engine::Quaternion& rotation);
  void OnUpdate() override;
  const engine::Vector3& GetPoint() const { return point_; }

 protected:
  virtual int32_t MotionFor(bool inverted) const = 0;
  engine::Vector3 point_;
  engine::Quaternion rotation_ = engine::Quaternion::identity();
};

class RappelLandState final : public RopeExitState {
 public:
  using RopeExitState::RopeExitState;

 private:
  int32_t MotionFor(bool inverted) const override { return inverted ? 15 : 12; }
  void EntryWork() override;
};

class RappelClimbOutState final : public RopeExitState {
 public:
  using RopeExitState::RopeExitState;

 private:
  int32_t MotionFor(bool inverted) const override { return inverted ? 16 : 13; }
  void EntryWork() override;
};

class RappelWindowEntryState final : public DownableState {
 public:
  using DownableState::DownableState;
  void Enter(int32_t rappelType, const WindowEntryResult& result, IRopeTarget* target);
  void OnServerValue(int32_t value) override;
  void OnUpdate() override;
  bool IsEntered() const { return entered_; }
  const engine::Vector3& GetStart() const { return start_; }

 private:
  void EntryWork() override;
  void SwingIn();
  void PhaseThreeDone();
  float end_ = 0;
  engine::Vector3 start_;
  WindowEntryResult result_;
  /// The target's window object, taken at the entry: the target itself is the level's trigger, which goes
  /// once the swing carries the character out of its box.
  IWindowObject* window_ = nullptr;
  bool entered_ = false;
};

class RopeThrowCancelState final : public MovementState {
 public:
  using MovementState::MovementState;
  void Enter(float duration, const engine::Vector3& point, float value);
  void OnDowned() override;
  void OnExit() override;
  /// Throws called off (entries) and the stand at the end of the way back, over the process.
  struct Tally {
    int entered = 0;
    int stoodUp = 0;
  };
  static const Tally& GetTally() { return tally_; }

 private:
  void EntryWork() override;
  static Tally tally_;
  float duration_ = 0;
  engine::Vector3 point_;
  float value_ = 0;
};

/// Looks each frame for a window the rappelling character can swing into.
/// While one is in reach it is also the window-entry button on the agent's
/// action channel.
class WindowEntryDetector final : public AgentOperation {
 public:
  using AgentOperation::AgentOperation;
  void Update() override;
  bool IsAvailable() const { return available_; }
  /// The button pressed: the next update takes it as the window-entry input (the
  /// press comes after this frame's update, and the input state's flag would not last).
  void Press() { pressed_ = available_; }

 private:
  bool TryFindWindowTarget(WindowEntryResult& result, IRopeTarget*& target) const;
  void SetAvailable(bool available);
  bool available_ = false;
  bool pressed_ = false;
};

// ---- knock-down and downed ----

class KnockDownState final : public MovementState {
 public:
  using MovementState::MovementState;
  /// Variant 0 to 3 (motion 42 to 45); 4 or more is logged and changes nothing.
  void Enter(uint8_t variant);
  void OnRevived() override;
  void OnDowned() override;
  void OnAgentSignalA() override;
  void OnUpdate() override;

 private:
  void EntryWork() override;
  int32_t motion_ = 42;
  float end_ = 0;
};

class DownedState final : public MovementState {
 public:
  using MovementState::MovementState;
  void Enter() { Change(); }
  float GetMoveSpeed() const override;
  void OnRevived() override;
  void OnDowned() override;
  void OnAgentSignalA() override;
  void OnUpdate() override;

 private:
  void EntryWork() override;
};

class Downed48State final : public MovementState {
 public:
  using MovementState::MovementState;
  void Enter() { Change(); }
  void OnRevived() override;
  void OnAgentSignalA() override;
  void OnAgentSignalB() override;
  void OnUpdate() override;

 private:
  void EntryWork() override;
};

class Downed47State final : public MovementState {
 public:
  using MovementState::MovementState;
  void Enter() { Change(); }
  void OnRevived() override;
  void OnAgentSignalB() override;
  void OnUpdate() override;

 private:
  void EntryWork() override;
};

/// A snapshot's traversal-anchor part: the character is on its current anchor.
/// Code 21 stands at the snapshot's pose; any other code at the anchor's
/// raised point (`secondEnd`) or its base point, aiming along the anchor.
struct AnchorSnapshot {
  engine::Vector3 position;
  /// Euler angles of the aim, degrees.
  engine::Vector3 euler;
  bool secondEnd = false;
};

/// The machine and the 25 states, made once with the agent.
struct MovementStates {
  explicit MovementStates(LocalCharacterAgent& agent);
  ~MovementStates();

  MovementStateMachine machine;
  StandState stand;
  CrouchState crouch;
  ProneState prone;
  SprintState sprint;
  StandToProneState standToProne;
  CrouchToProneState crouchToProne;
  ProneToStandState proneToStand;
  ProneToCrouchState proneToCrouch;
  MountedGunState mountedGun;
  AirborneState airborne;
  ObstacleClimbState obstacleClimb;
  ObstacleVaultState obstacleVault;
  RopeEntryState ropeEntry;
  RappelLandState rappelLand;
  RappelClimbOutState rappelClimbOut;
  RappelWindowEntryState rappelWindowEntry;
  RappelState rappel;
  AnchorClimbState anchorClimb;
  AnchorClimbEnterState anchorClimbEnter;
  AnchorClimbExitState anchorClimbExit;
  RopeThrowCancelState ropeThrowCancel;
  DownedState downed;
  Downed48State downed48;
  KnockDownState knockDown;
  Downed47State downed47;
  WindowEntryDetector windowDetector;

  /// Enters the state of a reported state code (0 to 29); a code of 30 or more,
  /// or below 0, is logged and changes nothing.
  void EnterFromCode(int32_t code);
  /// A snapshot on a traversal anchor: the built-in item 5 in hand, the
  /// anchor pose, then the anchor climb (whatever the code); the code's
  /// range is checked as above.
  void EnterFromCode(int32_t code, const AnchorSnapshot& anchor);
};

}  // namespace kestrel::character
