/*
 * Switches a weapon between two sight modes and adjusts aiming for the one in use. The mode is
 * read from the linked weapon item, while the controller maps a switch input to a target mode and
 * a state. From the aiming state a switch goes through the transition, whose callback enters the
 * switch state; from slot C it is entered directly. The switch state submits the new mode, plays
 * and reports the action, waits, then returns to slot C. SetupStates must run first, since it
 * creates these states.
 */
#include "character/items/DualSightRifleController.h"

#include <stdexcept>
#include <typeinfo>

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/volumes/TriggerZoneSet.h"
#include "character/core/Character.h"
#include "character/core/WeaponItem.h"
#include "character/items/StandardStates.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/WeaponPartRules.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

// Null when the state has no controller or one of another class; the callers then skip the sight
// handling.
DualSightRifleController* RifleOf(const ActionState& state) {
  return dynamic_cast<DualSightRifleController*>(state.GetController());
}

/// The trigger zones are off while the sniper sight aims.
void SetTriggerZones(bool on) {
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->GetTriggerRegistry().SetEnabled(on);
}

/// The switch of an input when the item is not already in its mode; none otherwise.
ActionState* WantedSwitch(DualSightRifleController& rifle, int32_t input) {
  // In mode 0 the on input gives the on state and the off input null; an input that is neither
  // maps to -1 and also gives null.
  const int32_t target = DualSightRifleController::TargetModeOf(input);
  if (target < 0 || rifle.GetSightMode() == target) return nullptr;
  return rifle.SwitchStateFor(input);
}
}  // namespace

void DualSightRifleController::SetupStates() {
  WeaponController::SetupStates();
  SetDefaultState(AddState<WeaponPutAwayState>(nullptr));
  SetStateSlotC(CreateStateFromColumn<DualSightRifleDirectState>(kReadyColumn));
  SetAimState(CreateStateFromColumn<DualSightRifleReadyState>(kAimColumn));
  transition_ = CreateStateFromColumn<DualSightRifleTransitionState>(kTransitionColumn);
  SetExtraStateA(transition_);
  SetPrimaryState(CreateStateFromColumn<EquipState>(kEquipColumn));
  ActionState* strike = CreateStateFromColumn<WeaponStrikeState>(kStrikeColumn);
  SetExtraStateB(strike);
  SetCancelState(strike);
  SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
  sightOn_ = CreateStateFromColumn<DualSightRifleOnState>(kSightOnColumn);
  sightOff_ = CreateStateFromColumn<DualSightRifleOffState>(kSightOffColumn);
}

// A missing weapon item throws std::bad_cast just as one of another class does. That exception is
// not a std::logic_error, so the catch in GetSightMode does not cover it.
LinkedWeaponItem& DualSightRifleController::GetSightItem() const {
  auto* linked = dynamic_cast<LinkedWeaponItem*>(GetWeaponItem());
  if (!linked) throw std::bad_cast();
  return *linked;
}

int32_t DualSightRifleController::GetSightMode() {
  try {
    return GetSightItem().GetMode();
  } catch (const std::logic_error& e) {
    // Asked every frame: one log, then the plain sight.
    if (!badModeLogged_) {
      badModeLogged_ = true;
      Log::ErrorFormat("DualSightRifleController: equipment {0}: {1}; read as mode 0", item_.GetEquipmentId(),
                       e.what());
    }
    return 0;
  }
}

float DualSightRifleController::GetAimFactor(float aimWeight) {
  (void)aimWeight;
  if (GetSightMode() != 1) return 1.0f;
  // The setting is a percentage: 50 gives a factor of 0.5.
  return settings::BattleSettings::GetInstance().DragSensitivitySettings.GetSniperFactorH() / 100.0f;
}

float DualSightRifleController::GetAimFactorB() {
  if (GetSightMode() != 1) return 1.0f;
  return settings::BattleSettings::GetInstance().DragSensitivitySettings.GetSniperFactorV() / 100.0f;
}

int32_t DualSightRifleController::GetAimFlag() {
  return GetSightMode() == 1 ? 1 : WeaponController::GetAimFlag();
}

ActionState* DualSightRifleController::SwitchStateFor(int32_t input) const {
  if (input == kSightOnInput) return sightOn_;
  if (input == kSightOffInput) return sightOff_;
  return nullptr;
}

// Must stay in step with SwitchStateFor: an input that returns a state there needs its mode here,
// or WantedSwitch drops it.
int32_t DualSightRifleController::TargetModeOf(int32_t input) {
  if (input == kSightOnInput) return 1;
  if (input == kSightOffInput) return 0;
  return -1;
}

// ---- switch ----

void DualSightRifleSwitchState::Enter() {
  DualSightRifleController* rifle = RifleOf(*this);
  // Checked before the base Enter, so asking for the current mode does not replay the action or
  // send the message again.
  if (!rifle || rifle->GetSightMode() == mode_) return;
  ActionState::Enter();
}

void DualSightRifleSwitchState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  DualSightRifleController* rifle = RifleOf(*this);
  if (!rifle) return;
  LinkedWeaponItem& item = rifle->GetSightItem();
  const float duration = mode_ == 1 ? item.GetLinkedRowColumn6() : item.GetLinkedRowColumn7();
  const config::ConfigRow95* row = item.GetLinkedRow();
  // The time scale, not its inverse: the presentation inverts the action's second parameter, and
  // without a row 1 keeps the animator's factor finite.
  const float factor = row ? config::LinkedTimeScale(*row) : 1.0f;
  // The wait is computed separately from the action's duration. Entered at 10.0 with a switch
  // duration of 0.5, the state holds through 10.5 and leaves on the first later update; without a
  // row it ends as soon as time moves past the entry.
  endTime_ = engine::Time::time() + (row ? config::LinkedSwitchDuration(*row, mode_ == 1) : 0.0f);
  battle::CommandCenter::SetCounter(&item, mode_);
  if (Character* c = rifle->GetCharacter())
    battle::CommandCenter::PlayActionWith(c, DualSightRifleController::kSwitchAction, duration, factor);
  if (battle::RequestSender* sender = Sender())
    sender->SendMessage191(item.GetSlotId(), mode_ == 1 ? DualSightRifleController::kSightOnCode
                                                         : DualSightRifleController::kSightOffCode);
}

void DualSightRifleSwitchState::OnUpdate() {
  ActionState::OnUpdate();
  if (engine::Time::time() <= endTime_) return;
  if (ActionState* back = GetController()->GetStateSlotC()) back->Enter();
}

// ---- ready (the column-5 state) ----

void DualSightRifleReadyState::OnEnter(ActionState* previous) {
  WeaponAimState::OnEnter(previous);
  if (DualSightRifleController* rifle = RifleOf(*this); rifle && rifle->GetSightMode() == 1) SetTriggerZones(false);
}

void DualSightRifleReadyState::OnExit() {
  ActionState::OnExit();
  // Done whatever the mode, so zones switched off on entry come back even if the mode has changed
  // since.
  SetTriggerZones(true);
}

void DualSightRifleReadyState::HandleInput(int32_t code, const std::any& argument) {
  WeaponAimState::HandleInput(code, argument);
  DualSightRifleController* rifle = RifleOf(*this);
  if (!rifle) return;
  ActionState* target = WantedSwitch(*rifle, code);
  DualSightRifleTransitionState* transition = rifle->GetSightTransition();
  if (!target || !transition) return;
  // The switch state is entered when the callback runs, not now. The callback holds a raw pointer,
  // so that state must still exist by then.
  transition->Configure(target, [target](float) { target->Enter(); });
  transition->Enter();
}

// ---- transition ----

void DualSightRifleTransitionState::HandleInput(int32_t code, const std::any& argument) {
  AimOutTransitionState::HandleInput(code, argument);
  DualSightRifleController* rifle = RifleOf(*this);
  if (!rifle) return;
  // The transition's own target is kept and its callback replaced, so a switch asked for midway
  // happens at its end without entering the transition again.
  if (ActionState* target = WantedSwitch(*rifle, code))
    Configure(GetTarget(), [target](float) { target->Enter(); });
}

// ---- direct (slot C) ----

void DualSightRifleDirectState::HandleInput(int32_t code, const std::any& argument) {
  WeaponReadyState::HandleInput(code, argument);
  DualSightRifleController* rifle = RifleOf(*this);
  if (!rifle) return;
  // No mode check is needed here, because the switch state's Enter ignores a request for the
  // current mode.
  if (ActionState* target = rifle->SwitchStateFor(code)) target->Enter();
}

}  // namespace kestrel::character
