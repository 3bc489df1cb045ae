#pragma once
// The local player's controller of a firearm. Beside the item's action
// states it keeps the gun's own machinery: the shot cadence, the trigger
// modes, the spread (movement, sustained fire, base, aim), the aim offset
// between shots, the recoil kick and its recovery, the pellet directions,
// the shot requests and the ammunition questions the weapon states ask.
// Spread runs in fixed 0.02 s steps so that growth and decay do not depend on
// the frame rate. Times are engine times unless a state says otherwise.
// Main thread only.

#include <array>
#include <cstdint>
#include <vector>

#include "battle/commands/CommandRecords.h"
#include "character/items/ControllerSupport.h"
#include "character/weapons/TriggerModes.h"
#include "character/weapons/WeaponFireState.h"
#include "ecs/PackedId.h"
#include "engine/Vector.h"

namespace kestrel::config {
class WeaponRow;
}

namespace kestrel::character {

class Character;
class LauncherItem;
class WeaponItem;

class WeaponController : public HeldItemController {
 public:
  /// The fixed step of the spread model.
  static constexpr float kSpreadStep = 0.02f;
  /// Shot spread kept per step once the fire window is over (12 % decays).
  static constexpr float kShotSpreadDecay = 0.12f;

  /// The lazily made states, in declaration order. The column-18 slots fade
  /// the aim out on entry; the two chambering slots (column 23) keep it.
  enum class Slot : int {
    k1, k2, k3, k4, k5, k6, kChamber, kChamberEnd, k9, k10, k11, k12, k13, k14, kCount
  };

  WeaponController(LocalCharacterAgent& owner, Equipment& item);
  ~WeaponController() override;

  // ---- queries ----
  /// The item as a firearm: std::bad_cast when it is another kind.
  WeaponItem* GetWeaponItem() const;
  const config::WeaponRow* GetWeaponRow() const;
  WeaponFireState& GetFireState() const;
  bool CanFireNow() const;
  /// A chamber-fed gun needs its chambered round, any other a loaded one.
  bool HasRoundReady() const;
  bool CanReload() const;
  bool NeedsReload() const;
  bool NeedsChambering() const;
  bool HasAimState() const;
  bool IsAiming() const;
  /// Factor x total spread, the factor by motion state 3 or 4; `settled` within 0.01 of the base spread.
  virtual float GetSpread(bool& settled) const;
  engine::Vector3 GetShotOrigin() const;
  float GetRange() const;
  int GetTeamId() const;
  battle::AmmoRecord GetAmmoBlock() const;
  /// The item's pair whose product lengthens a strike that finds no target ((0, 0) here: nothing added).
  virtual engine::Vector2 GetStrikeTimePair() const { return {}; }
  /// The object kind of the id a launched projectile gets (0 here).
  virtual int32_t GetProjectileObjectKind() const { return 0; }
  /// This item is the one in the owner's hands.
  bool IsInHand() const;
  float GetAimWeight() const;
  Character* GetCharacter() const;

  // ---- trigger modes ----
  TriggerModeMachine& GetTriggerModes() { return triggerModes_; }
  TriggerMode* GetCurrentTriggerMode() const { return triggerModes_.GetCurrent(); }
  bool IsTriggerModeBusy() const;
  void PullTrigger();
  void ReleaseTrigger();
  TriggerModeSelector& GetSelectorMode() { return selectorMode_; }
  AutoTriggerMode& GetAutoMode() { return autoMode_; }
  SemiTriggerMode& GetSemiMode() { return semiMode_; }
  BurstTriggerMode& GetBurst2Mode() { return burst2Mode_; }
  BurstTriggerMode& GetBurst3Mode() { return burst3Mode_; }
  SafeTriggerMode& GetSafeMode() { return safeMode_; }

  // ---- the fire cycle ----
  /// The trigger modes, the aim offset, spread and recoil steps (while the
  /// state allows the simulation), the action states, the subclass step and
  /// the ammunition hint of the gun in hand.
  void UpdateStates() override;
  /// One shot: cadence, fire window, kick, aim offset target, the round, the views, the after-shot hook.
  void Fire(int32_t shotIndex, int32_t fireKind);
  /// The pellets, the on-target test and one fire request for the shot.
  virtual void FireHitscan(int32_t fireKind);
  /// The launch request of a projectile weapon and the launcher's object; the id is the new object's.
  void FireProjectile(LauncherItem& launcher, ecs::PackedId& id);
  engine::Vector3 ComputePelletDirection(int32_t pelletIndex);
  /// The next shot time after a shot scheduled at `scheduled`, at the engine time now.
  float NextShotTime(float scheduled) const;
  void UpdateAimOffset();
  void UpdateSpread();
  void UpdateRecoil();
  /// A downward look eats vertical recoil during the kick when the settings allow it.
  virtual bool AbsorbRecoil(float amount);
  /// A downward look while the gun kicks goes into its recoil (`AbsorbRecoil`).
  bool TakeDownwardLook(float amount, float pitch, float range) override;
  /// The checksum of the row's fire, spread and recoil values the shot requests carry.
  static uint32_t ComputeIntegrityValue(const config::WeaponRow* row);
  void PlayAction(int32_t actionId, battle::FloatPair parameters);

  // ---- states ----
  /// A timed weapon state of the action-state row `stateId`, fading the aim
  /// out on entry when `releasesAim` is not 0 (the chambering states keep it).
  template <class T>
  T* CreateWeaponState(int32_t stateId, int32_t releasesAim) {
    T* state = CreateStateFromConfig<T>(stateId);
    state->SetReleasesAim(releasesAim != 0);
    return state;
  }
  /// The slot's state, made on first use.
  ActionState* GetSlot(Slot slot);
  ActionState* GetReadyState() const { return GetStateSlotC(); }
  ActionState* GetAimState() const { return aimState_; }
  WeaponController& SetAimState(ActionState* state) {
    aimState_ = state;
    return *this;
  }
  /// The timed aim-out transition the weapon states share.
  class AimOutTransitionState* GetTransitionState();
  ActionState* GetCancelState() const { return cancelState_; }
  void SetCancelState(ActionState* state) { cancelState_ = state; }
  void EnterChamberState();
  /// Column 20: 1 round by round, 0 the subclass's reload state; other values are logged once.
  void EnterReloadState();
  void EnterReloadOrRefill();
  /// The state a magazine reload (reload mode 0) enters, and the state after it (ready here).
  virtual ActionState* GetReloadState();
  virtual ActionState* GetAfterReloadState();

  // ---- input and presentation ----
  void OnActivated() override;
  void OnDeactivated() override;
  /// Trigger tracking, the fire buttons' move rule, then the base dispatch.
  void ProcessInput() override;
  virtual void UpdateAmmoHint();
  int32_t GetAmmoHintId() const { return ammoHintId_; }
  bool IsTriggerHeld() const { return triggerHeld_; }
  float GetLastUpdateTime() const { return lastUpdateTime_; }

  /// Trigger pulls whose fire sound parameters went to the character's emitter, and those without one.
  struct FireSoundTally {
    int set = 0;
    int noEmitter = 0;
  };
  static const FireSoundTally& GetFireSoundTally() { return fireSounds_; }

 protected:
  /// The subclass's per-frame step, at the end of UpdateStates.
  virtual void OnWeaponUpdate() {}
  /// After every shot.
  virtual void OnFired(int32_t fireKind) { (void)fireKind; }
  /// The owner's hit presentation for a shot that had a target.
  virtual void OnShotOnTarget();
  /// The reloading hint shows during these states.
  virtual bool ShowsReloadingHint(const ActionState* state) const;

 private:
  ActionState* MakeSlot(Slot slot);
  bool LogBadReloadMode(int32_t mode);
  void SetFireSoundParameters();
  static FireSoundTally fireSounds_;
  /// The owner's pitch room above the current look for the vertical kick.
  float PitchHeadroom() const;

  WeaponItem* weapon_ = nullptr;
  int32_t ammoHintId_ = 0;
  float spreadClock_ = 0;
  bool triggerHeld_ = false;
  TriggerModeMachine triggerModes_;
  TriggerModeSelector selectorMode_;
  AutoTriggerMode autoMode_;
  SemiTriggerMode semiMode_;
  BurstTriggerMode burst2Mode_;
  BurstTriggerMode burst3Mode_;
  SafeTriggerMode safeMode_;
  float lastUpdateTime_ = 0;
  ActionState* aimState_ = nullptr;
  class AimOutTransitionState* transitionState_ = nullptr;
  ActionState* cancelState_ = nullptr;
  std::array<ActionState*, static_cast<size_t>(Slot::kCount)> slots_{};
  bool badReloadModeLogged_ = false;
};

}  // namespace kestrel::character
