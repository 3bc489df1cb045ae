/*
 * Turns trigger input into shots. The selector enters the mode that matches the weapon's setting,
 * and most modes fire as they begin. Going back to the selector disarms it, so a new semi shot or
 * burst has to wait for a release.
 */
#include "character/weapons/TriggerModes.h"

#include "character/core/WeaponItem.h"
#include "character/weapons/WeaponController.h"
#include "core/Log.h"

namespace kestrel::character {

void TriggerMode::Enter() { owner_.GetTriggerModes().ChangeState(this); }

void TriggerMode::ReturnToSelector() { owner_.GetSelectorMode().Enter(); }

void TriggerModeSelector::Pull() {
  const WeaponItem* weapon = owner_.GetWeaponItem();
  // Without a weapon the mode is 0, which ends in the default case.
  const int32_t mode = weapon ? weapon->GetFireMode() : 0;
  switch (mode) {
    case 1:
      owner_.GetAutoMode().Enter();
      return;
    case 16:
      owner_.GetSafeMode().Enter();
      return;
    case 2:
    case 4:
    case 8:
      if (!armed_) return;
      (mode == 2 ? static_cast<TriggerMode&>(owner_.GetBurst3Mode())
       : mode == 4 ? static_cast<TriggerMode&>(owner_.GetSemiMode())
                   : static_cast<TriggerMode&>(owner_.GetBurst2Mode()))
          .Enter();
      return;
    default:
      // A configuration error: the gun stays idle rather than fail every frame the trigger is held.
      if (!reported_) {
        reported_ = true;
        Log::ErrorFormat("TriggerModeSelector: equipment {0} has no fire mode the selector knows ({1})",
                         weapon ? weapon->GetEquipmentId() : 0, mode);
      }
      return;
  }
}

void AutoTriggerMode::Begin() {
  shotCount_ = 0;
  Pull();
}

void AutoTriggerMode::Pull() {
  // Between shots the mode stays current and keeps its count.
  if (!owner_.CanFireNow()) return;
  if (owner_.HasRoundReady()) {
    owner_.Fire(shotCount_, 2);
    ++shotCount_;
  } else {
    ReturnToSelector();
  }
}

void SemiTriggerMode::Pull() {
  if (!owner_.CanFireNow()) return;
  if (owner_.HasRoundReady()) {
    owner_.Fire(0, 1);
  } else {
    ReturnToSelector();
  }
}

void SemiTriggerMode::Release() {
  // A release during the interval is ignored; a later one returns.
  if (owner_.CanFireNow()) ReturnToSelector();
}

// Fires without asking CanFireNow or HasRoundReady.
void SingleTriggerMode::Begin() { owner_.Fire(0, 1); }

void SingleTriggerMode::Release() {
  if (owner_.CanFireNow()) ReturnToSelector();
}

BurstTriggerMode::Tally BurstTriggerMode::tally_;

void BurstTriggerMode::Begin() {
  ++(burstLength_ == 2 ? tally_.ofTwo : tally_.ofThree);
  shotCount_ = 0;
  owner_.Fire(shotCount_, 2);
  ++shotCount_;
}

// For length 3, Begin fires shot 0 and pulls fire 1 and 2; the next allowed pull finds the count
// at 3 and returns. Release is not overridden, so letting go only pauses the burst.
void BurstTriggerMode::Pull() {
  if (!owner_.CanFireNow()) return;
  if (shotCount_ < burstLength_ && owner_.HasRoundReady()) {
    owner_.Fire(shotCount_, 2);
    ++shotCount_;
  } else {
    ReturnToSelector();
  }
}

}  // namespace kestrel::character
