#pragma once
// The local character is always in exactly one movement state. The state
// picks the motion state shown, the state code reported, the walking speed
// and the look driver, and answers the stance buttons, sprint input,
// obstacles, the ground and being downed. Every state is one long-lived
// instance made by the agent; entering one only stores its arguments and
// asks the machine, so a second enter call on the current state changes no
// state (its entry work does not run again). Main thread only.

#include <cstdint>

#include "character/core/BattleTimer.h"
#include "character/core/StateMachine.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementWorld.h"

namespace kestrel::character {

class MovementState;

/// The agent's movement machine and the one battle-clock timer a movement
/// state may run: whichever state is current owns it; leaving the state stops it.
class MovementStateMachine : public StateMachine<MovementState> {
 public:
  ~MovementStateMachine() override { BattleTimer::Stop(timer); }
  BattleTimer* timer = nullptr;
};

/// The motion-state ids the movement states show.
namespace motion {
constexpr int32_t kStand = 1, kSprint = 2, kCrouch = 3, kProne4 = 4, kProne5 = 5, kAirborne = 6, kClimb = 7,
                  kVault = 8, kRappelWall = 18, kRappelWallInverted = 19, kFlipToInverted = 20,
                  kFlipToUpright = 21, kRappelFree = 27, kRappelFreeInverted = 28, kFreeFlipToInverted = 29,
                  kFreeFlipToUpright = 30, kProne4To5 = 35, kProne5To4 = 36, kAnchor = 41, kDowned = 46,
                  kDowned47 = 47, kDowned48 = 48, kMountedGun = 49;
/// The stance groups of the stance buttons and the landing rule.
bool IsStandingGroup(int32_t id);
bool IsCrouchGroup(int32_t id);
bool IsProneGroup(int32_t id);
}  // namespace motion

class MovementState : public IState<MovementState>, public IMovementState {
 public:
  explicit MovementState(LocalCharacterAgent& agent) : agent_(agent) {}
  ~MovementState() override = default;
  MovementState(const MovementState&) = delete;
  MovementState& operator=(const MovementState&) = delete;

  // ---- machine hooks: the entry work runs once the state is current ----
  void OnEntered() final { EntryWork(); }
  /// Stops the shared timer (overrides call this first).
  void OnExit() override;
  /// Advances the shared timer (overrides call this first).
  void OnUpdate() override;

  // ---- what the agent and the item code ask (defaults: nothing, 0, yes) ----
  /// 0: the character does not walk in this state.
  virtual float GetMoveSpeed() const { return 0; }
  virtual bool AllowsItemSwitch() const { return true; }
  /// Before the gravity step of the agent's frame.
  virtual void OnAgentTick() {}
  virtual void RequestStand(bool report) { (void)report; }
  virtual void RequestMountedGun() {}
  virtual void RequestCrouch(bool report) { (void)report; }
  /// `proneKind` 4 (body behind the position) or 5 (ahead of it).
  virtual void RequestProne(uint8_t proneKind) { (void)proneKind; }
  /// Each frame of move mode 3, and of mode 4.
  virtual void OnSprintInput() {}
  virtual void OnAltSprintInput() {}
  virtual void RequestRappelFlip() {}
  virtual void UseObstacle(IObstacle* obstacle, const ObstacleInfo& info) {
    (void)obstacle;
    (void)info;
  }
  virtual void OnLeftGround() {}
  virtual void OnLanded() {}
  virtual void OnDowned() {}
  virtual void OnRevived() {}
  /// Downed notifications: A into the second downed form, B back to the main one.
  virtual void OnAgentSignalA() {}
  virtual void OnAgentSignalB() {}
  virtual void OnServerValue(int32_t value) { (void)value; }
  /// Seconds an item waits for the stance it needs.
  virtual float GetStanceChangeDelay(uint8_t requiredStance) const {
    (void)requiredStance;
    return 0;
  }
  virtual bool AcceptsItemState(const ActionState& itemState) const {
    (void)itemState;
    return true;
  }

  // ---- the item bindings' view of the movement state ----
  bool AcceptsNext(const ActionState& next) const override { return AcceptsItemState(next); }
  bool AllowsAction(int32_t actionId) const override {
    (void)actionId;
    return true;
  }

  /// Stance 1 (stand): room to stand up, else the blocked tip; 3 (crouch):
  /// room to crouch; another code is logged and answers no.
  bool CanChangeStance(int32_t stance) const;
  /// Stance 3 crouches, 1 stands, each only with room (logged without);
  /// other codes do nothing.
  void RequestStance(int32_t stance) const;

  LocalCharacterAgent& GetAgent() const { return agent_; }
  bool IsCurrent() const;

 protected:
  /// The character's speed profile rule for a motion state of this state's group, with the agent's
  /// walking and aiming and the server's speed overrides; a character without a profile moves at
  /// the overrides or not at all.
  float ProfileMaxSpeed(int32_t motionState) const;
  /// The state's own entry work (motion, report, overlap recovery, blends).
  virtual void EntryWork() = 0;
  /// Asks the agent's machine for this state.
  void Change();
  MovementStateMachine& Machine() const;
  /// The shown motion state, through the command facade.
  void SetMotion(int32_t id) const;
  int32_t Motion() const { return agent_.GetMotionState(); }
  static float Now();

  LocalCharacterAgent& agent_;
};

}  // namespace kestrel::character
