// The knock-down out of a stance and the three downed forms.

#include "character/core/Character.h"
#include "character/movement/DownedTally.h"
#include "character/movement/MovementStates.h"
#include "config/tables/motion_tables.gen.h"
#include "core/Log.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
// The knock-down's motions out of a crouch and out of lying (variants 1 and 2).
constexpr int32_t kFromCrouchMotion = 43;
constexpr int32_t kFromProneMotion = 44;
}  // namespace

// One tally serves the whole process, built on the first call. The states below only add to it, so
// its numbers run on across knock-downs.
DownedTally& GetDownedTally() {
  static DownedTally tally;
  return tally;
}

// A variant above 3 is logged and dropped before motion_ or the current state is touched, so a bad
// value cannot leave the state half entered.
void KnockDownState::Enter(uint8_t variant) {
  if (variant >= 4) {
    Log::ErrorFormat("KnockDownState: knock-down variant {0} is outside 0 to 3; the state stays",
                     static_cast<int>(variant));
    return;
  }
  // Variants 0 to 3 become motions 42 to 45; variant 2 gives 44, which EntryWork tallies as out of
  // lying. The motion must be stored before Change(), since EntryWork reads it.
  motion_ = 42 + variant;
  Change();
}

void KnockDownState::EntryWork() {
  DownedTally& tally = GetDownedTally();
  ++tally.knockDowns;
  if (motion_ == kFromCrouchMotion) ++tally.fromCrouch;
  if (motion_ == kFromProneMotion) ++tally.fromProne;
  SetMotion(motion_);
  agent_.SyncOverlapRecovery(true);
  // The end is fixed on entry as a point in time, so OnUpdate only compares against it and a later
  // change of the setting does not move a running knock-down.
  end_ = Now() + settings::BattleSettings::GetInstance().CharacterCore.Movement.KnockDownDuration;
}

void KnockDownState::OnRevived() {
  ++GetDownedTally().upAgain;
  agent_.GetMovement()->crouch.Enter(true);
}
void KnockDownState::OnDowned() { agent_.GetMovement()->downed48.Enter(); }
void KnockDownState::OnAgentSignalA() { agent_.GetMovement()->downed47.Enter(); }

void KnockDownState::OnUpdate() {
  MovementState::OnUpdate();
  agent_.UpdateMovement();
  // The comparison is strict: entered at 10.0 with a duration of 1.5, the state still holds at
  // exactly 11.5 and passes to the downed form on the first later update. There is no return after
  // the switch, so the look update still runs in that frame.
  if (Now() > end_) agent_.GetMovement()->downed.Enter();
  agent_.UpdateLook();
}

void DownedState::EntryWork() {
  ++GetDownedTally().downed;
  SetMotion(motion::kDowned);
  // Each downed form queues its own code: 26 here, 27 for form 47 and 28 for form 48. The
  // knock-down queues none on entry.
  agent_.QueueStateReport(26);
  agent_.SyncOverlapRecovery(true);
}

float DownedState::GetMoveSpeed() const { return ProfileMaxSpeed(motion::kDowned); }

void DownedState::OnRevived() {
  ++GetDownedTally().upAgain;
  agent_.GetMovement()->crouch.Enter(true);
}
void DownedState::OnDowned() { agent_.GetMovement()->downed48.Enter(); }
void DownedState::OnAgentSignalA() { agent_.GetMovement()->downed47.Enter(); }

void DownedState::OnUpdate() {
  MovementState::OnUpdate();
  agent_.UpdateMovement();
  agent_.UpdateLook();
}

void Downed48State::EntryWork() {
  ++GetDownedTally().thirdForm;
  SetMotion(motion::kDowned48);
  agent_.QueueStateReport(28);
  agent_.SyncOverlapRecovery(true);
}

void Downed48State::OnRevived() {
  ++GetDownedTally().upAgain;
  agent_.GetMovement()->crouch.Enter(true);
}
void Downed48State::OnAgentSignalA() { agent_.GetMovement()->downed47.Enter(); }
// Signal B leads back to the main form, from here as from form 47.
void Downed48State::OnAgentSignalB() { agent_.GetMovement()->downed.Enter(); }

void Downed48State::OnUpdate() {
  MovementState::OnUpdate();
  agent_.UpdateMovement();
  agent_.UpdateLook();
}

void Downed47State::EntryWork() {
  ++GetDownedTally().secondForm;
  SetMotion(motion::kDowned47);
  agent_.QueueStateReport(27);
  agent_.SyncOverlapRecovery(true);
}

void Downed47State::OnRevived() {
  ++GetDownedTally().upAgain;
  // This form passes false to the crouch, where the knock-down and the other two forms pass true.
  agent_.GetMovement()->crouch.Enter(false);
}
void Downed47State::OnAgentSignalB() { agent_.GetMovement()->downed.Enter(); }

void Downed47State::OnUpdate() {
  // No look update in this form.
  MovementState::OnUpdate();
  agent_.UpdateMovement();
}

}  // namespace kestrel::character
