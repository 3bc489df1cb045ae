#pragma once
// The scan of a prop a player looks through from afar (the surveillance
// camera): idle, then scanning while the scan input is held; when the scan's
// time is up the characters the battle camera sees, other than those of team
// 2, are reported with the camera's angles. Released early, or while the
// camera is disabled, it goes back to idle and sends nothing. Also the
// camera's look playback step. Main thread only.

#include <cstdint>

#include "character/core/StateMachine.h"
#include "engine/Vector.h"

namespace kestrel::character {

class PropScanStateBase;
using PropScanStateMachine = StateMachine<PropScanStateBase>;
class PropIdleState;
class PropScanState;

/// What the scan states ask of their prop.
class IScanningProp {
 public:
  virtual ~IScanningProp() = default;
  virtual uint32_t GetScanId() const = 0;
  virtual bool IsDisabled() const = 0;
  /// The Euler angles of the prop's sensor.
  virtual engine::Vector3 GetSensorAngles() const = 0;
  virtual void SetScanProgress(float progress) = 0;
  virtual PropScanStateMachine& GetStateMachine() = 0;
  virtual PropIdleState& GetIdleState() = 0;
  virtual PropScanState& GetInUseState() = 0;
};

class PropScanStateBase : public IState<PropScanStateBase> {
 public:
  IScanningProp* GetOwner() const { return owner_; }
  void SetOwner(IScanningProp* owner) { owner_ = owner; }
  virtual void OnScanPressed() {}
  virtual void OnScanReleased() {}
  virtual void OnSpare() {}

 private:
  IScanningProp* owner_ = nullptr;
};

class PropIdleState final : public PropScanStateBase {
 public:
  void OnScanPressed() override;
};

class PropScanState final : public PropScanStateBase {
 public:
  /// The sound the scan starts with (the device scan's), on the battle's default emitter.
  static constexpr uint32_t kScanSound = 0xB1FB0909u;
  /// The event by position in the game's event ids when the scan found someone.
  static constexpr int kFoundEvent = 53;
  static constexpr int32_t kExcludedTeam = 2;
  void OnEnter(PropScanStateBase* previous) override;
  void OnUpdate() override;
  void OnScanReleased() override;

 private:
  float start_ = 0, duration_ = 0, end_ = 0;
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
  /// A step let go without playing keeps the angles where they are: nothing to undo.
  void Drop(PropAnglePlayback& p) const { (void)p; }
};

}  // namespace kestrel::character
