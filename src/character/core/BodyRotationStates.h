#pragma once
// How a character's body and look rotation follow its view, by motion state:
// on foot the body turns towards the view in a timed turn once the view has
// drifted past a threshold; on a rope it takes a fixed upright or inverted
// orientation to the rope; at a traversal anchor the anchor's rotation; in
// one state it follows the view directly. The states only hand rotation
// targets to the agent's commander, so every turn is a recorded command.
// Every agent owns one machine; each motion-state change re-selects the
// state. Main thread only.

#include <cstdint>

#include "character/core/StateMachine.h"
#include "engine/Quaternion.h"

namespace kestrel::character {

class BodyRotationStates;
class Character;
class CharacterAgent;
class CharacterCommander;

class BodyRotationState : public IState<BodyRotationState> {
 public:
  explicit BodyRotationState(BodyRotationStates& owner) : owner_(owner) {}
  CharacterAgent& GetAgent() const;
  /// Asks the owner to change to this state.
  void Activate();

 protected:
  Character& GetCharacter() const;
  CharacterCommander& GetCommander() const;
  BodyRotationStates& owner_;
};

class IdleRotationState final : public BodyRotationState {
 public:
  using BodyRotationState::BodyRotationState;
};

/// Takes the rotation of the traversal anchor the character is at.
class AnchorRotationState final : public BodyRotationState {
 public:
  using BodyRotationState::BodyRotationState;
  void OnEnter(BodyRotationState* previous) override;
};

/// The body turns towards the view once it drifts past a threshold, in a
/// timed turn that chases the view and eases out.
class FreeTurnState final : public BodyRotationState {
 public:
  using BodyRotationState::BodyRotationState;
  void OnEnter(BodyRotationState* previous) override;
  void OnExit() override;
  void OnUpdate() override;

  /// The turn time of the current motion state; some states start a turn at once.
  void OnMotionStateChanged();
  /// A running turn chases the view; otherwise a drift past a threshold starts one.
  void CheckTurn();
  void StartTurn();
  void StopTurn() { turning_ = false; }

  bool IsTurning() const { return turning_; }
  float GetTurnStart() const { return turnStart_; }
  float GetTurnDuration() const { return turnDuration_; }
  const engine::Quaternion& GetTurnTarget() const { return turnTarget_; }

 private:
  void OnMotionState(const int32_t&) { OnMotionStateChanged(); }
  bool AnyChannelRunning() const;
  bool RotationRunning() const;
  bool LookRunning() const;

  float turnStart_ = 0;
  bool turning_ = false;
  engine::Quaternion turnTarget_ = engine::Quaternion::identity();
  float turnDuration_ = 0;
};

/// The body rotation follows the view rotation while current.
class ViewFollowState final : public BodyRotationState {
 public:
  using BodyRotationState::BodyRotationState;
  void OnEnter(BodyRotationState* previous) override;
  void OnExit() override;
  void Apply();
};

/// Upright (motion states 18 and 27) or inverted (19 and 28) against the rope.
class RopeRotationState final : public BodyRotationState {
 public:
  RopeRotationState(BodyRotationStates& owner, bool inverted) : BodyRotationState(owner), inverted_(inverted) {}
  void OnEnter(BodyRotationState* previous) override;

 private:
  bool inverted_;
};

class BodyRotationStates final : public StateMachine<BodyRotationState> {
 public:
  /// Follows the character's motion state from now on, starting with the current one.
  explicit BodyRotationStates(CharacterAgent& agent);
  ~BodyRotationStates() override;

  /// The state of the character's current motion state.
  void SelectState();
  /// To idle, then stops following the motion state.
  void Release();
  /// The state that serves a motion state.
  BodyRotationState& StateFor(int32_t motionState);

  CharacterAgent& GetAgent() const { return agent_; }
  /// A held item's turn-time scale (1 without an item, or for a scale not above 0).
  static float TurnTimeScale(const Character& character);

  RopeRotationState RopeUpright{*this, false};
  RopeRotationState RopeInverted{*this, true};
  AnchorRotationState Anchor{*this};
  FreeTurnState FreeTurn{*this};
  ViewFollowState ViewFollow{*this};
  IdleRotationState Idle{*this};

 private:
  void OnMotionState(const int32_t&) { SelectState(); }

  CharacterAgent& agent_;
  bool subscribed_ = false;
};

}  // namespace kestrel::character
