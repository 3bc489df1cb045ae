#pragma once
// The use states of a prop a player operates from afar (the surveillance
// camera): idle, and in use. The battle's use messages switch between them;
// the prop runs the current state's action on its action request and its
// leave on the second request and at the end of the local player's control.
// Least form: the states keep the count of what they were asked, which the
// operated-objects layer grows into their behaviour. Main thread only.

namespace kestrel::character {

class PropUseState {
 public:
  virtual ~PropUseState() = default;
  virtual void Enter() {}
  virtual void Exit() {}
  virtual void Update() {}
  virtual void Action() { ++actions_; }
  virtual void Leave() { ++leaves_; }
  int Actions() const { return actions_; }
  int Leaves() const { return leaves_; }

 private:
  int actions_ = 0;
  int leaves_ = 0;
};

class PropIdleState final : public PropUseState {};
class PropScanState final : public PropUseState {};

/// The current use state: a change exits the old state and enters the new one at once.
class PropScanStateMachine {
 public:
  void ChangeState(PropUseState* next) {
    if (next == current_) return;
    if (current_) current_->Exit();
    current_ = next;
    if (current_) current_->Enter();
  }
  void Update() {
    if (current_) current_->Update();
  }
  PropUseState* GetCurrent() const { return current_; }

 private:
  PropUseState* current_ = nullptr;
};

/// The look a prop plays back: its two view angles, the angles the current step started from, whether
/// playback runs (not while the prop is driven here) and the playback clock.
struct PropAnglePlayback {
  float angleA = 0;
  float angleB = 0;
  float startA = 0;
  float startB = 0;
  bool active = false;
  float time = 0;
};

/// One look segment of a remotely used prop: its playback times and the two angles it ends on. Angles
/// turn the shorter way round, so a step from 350 to 10 passes through 0.
struct PropAngleStep {
  float startTime = 0;
  float endTime = 0;
  float endAngleA = 0;
  float endAngleB = 0;

  void Begin(PropAnglePlayback& p) const;
  /// Only while playback runs: the angles at the clock's place in the step (its start when both times
  /// are equal).
  void Apply(PropAnglePlayback& p) const;
  void End(PropAnglePlayback& p) const;
};

}  // namespace kestrel::character
