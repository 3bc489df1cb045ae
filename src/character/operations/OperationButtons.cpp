/*
 * Drives the buttons for timed operations, the extra weapon, toxin removal and the rifle's sight,
 * and sets up the auxiliary item. Apart from the timed operation, which runs as soon as it is
 * pressed, a press only raises a flag in the shared InputState. The owning button's Update takes
 * that flag, clears it and starts the switch or controller input. The operation id of the extra
 * weapon and sight buttons follows what is in the hands, so one button can stand for opposite
 * actions.
 */
#include "character/operations/OperationButtons.h"

#include <utility>

#include "character/weapons/RemoteViewController.h"

#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/WeaponItem.h"
#include "character/items/DualSightRifleController.h"
#include "character/core/UseBindings.h"
#include "character/items/ExtraWeaponController.h"
#include "character/items/SmallItemControllers.h"
#include "character/local_agent/ControllerOfClass.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementState.h"
#include "character/operations/TimedOperation.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

int32_t TimedOperationButton::GetOperationId() const { return operation_.GetId(); }
bool TimedOperationButton::IsShownUsable() const { return operation_.IsAvailable(); }
void TimedOperationButton::Press() { operation_.RunAction1(); }


namespace {
battle::RequestSender* Sender() {
  // Null when the network manager's sender is of another class, so callers check the result and
  // skip the message.
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}
battle::InputState& Input() { return battle::InputState::GetInstance(); }

/// The movement state lets the hands switch items (yes before the movement states exist).
bool MovementAllowsSwitch(const LocalCharacterAgent& agent) {
  const MovementState* state = agent.GetCurrentMovementState();
  return !state || state->AllowsItemSwitch();
}

/// No switch is under way or waiting.
bool CanStartSwitch(const LocalCharacterAgent& agent) {
  return !agent.GetSwitchingState() && !agent.GetPendingSwitch();
}

using HeldHandler = battle::ContextEvent<EquipmentController*>::HandlerType;

/// Reads a press flag and clears it.
bool Take(bool& flag) {
  const bool pressed = flag;
  flag = false;
  return pressed;
}
}  // namespace

// ---- extra weapon ----

ExtraWeaponToggle::ExtraWeaponToggle(LocalCharacterAgent& agent) : AgentOperation(agent) {
  // Set before the early return below, so the button has an id even when the character carries no
  // extra item. In that case controller_ stays null and Update does nothing.
  SetOperationId(kTakeOutId);
  Character* c = agent.GetCharacterRef();
  Equipment* extra = c ? c->GetExtraEquipment() : nullptr;
  if (!extra) {
    Log::Error("ExtraWeaponToggle: the character carries no extra item");
    return;
  }
  controller_ = ControllerOfClass<ExtraWeaponController>(agent, *extra);
  agent.HeldControllerRemoved.Add(HeldHandler::Bind<&ExtraWeaponToggle::OnHeldControllerRemoved>(*this));
  agent.HeldControllerAdded.Add(HeldHandler::Bind<&ExtraWeaponToggle::OnHeldControllerAdded>(*this));
}

ExtraWeaponToggle::~ExtraWeaponToggle() { Release(); }

void ExtraWeaponToggle::Release() {
  agent_.HeldControllerRemoved.Remove(HeldHandler::Bind<&ExtraWeaponToggle::OnHeldControllerRemoved>(*this));
  agent_.HeldControllerAdded.Remove(HeldHandler::Bind<&ExtraWeaponToggle::OnHeldControllerAdded>(*this));
}

void ExtraWeaponToggle::OnHeldControllerRemoved(EquipmentController* controller) {
  // The id follows the agent's events rather than the button's own presses, so it also changes
  // when something else switches the hands. The null test keeps a null argument from matching a
  // missing controller.
  if (controller && controller == controller_) SetOperationId(kTakeOutId);
}

void ExtraWeaponToggle::OnHeldControllerAdded(EquipmentController* controller) {
  if (controller && controller == controller_) SetOperationId(kPutBackId);
}

// Looked up on each use instead of being stored, because the state slot may be filled after this
// button was built. Null means there is no controller or the slot holds another kind of state.
TimedUseBinding* ExtraWeaponToggle::UseBinding() const {
  return controller_ ? dynamic_cast<TimedUseBinding*>(controller_->GetStateSlotB()) : nullptr;
}

ExtraWeaponToggle::Tally& ExtraWeaponToggle::GetTally() {
  // One tally shared by all toggles, kept until the program ends.
  static Tally tally;
  return tally;
}

void ExtraWeaponToggle::Update() {
  if (!controller_) return;
  // A press while the movement holds the hands is not taken: it goes with the frame's input.
  if (!MovementAllowsSwitch(agent_)) {
    // Counts updates spent blocked, whether or not the button was pressed, so it is not a number
    // of lost presses.
    ++GetTally().heldByMovement;
    return;
  }
  if (!Take(Input().ExtraWeaponPressed)) return;
  // Read and reset together as soon as a press is taken, whichever branch follows. An early
  // release therefore cannot confirm the use of a later press.
  const bool released = std::exchange(confirmOnTrigger_, false);
  if (agent_.GetHeldController() == controller_) {
    agent_.SwitchToSlotEquipmentThen(1, {});
    return;
  }
  // With the extra item's timed use (its listener installs it) the gun comes out as that use: the release
  // confirms it, and the confirmed use is what fires the one shot. A use that is not ready only takes it out.
  if (TimedUseBinding* use = UseBinding(); use && use->Trigger()) {
    // Confirms here only when press and release both came before this Update. A longer hold is
    // confirmed by LetGo, which finds the press flag already taken.
    if (released) use->Confirm();
    return;
  }
  // Reached when there is no timed use or when its trigger refused; the weapon then comes out like
  // an ordinary item.
  agent_.SwitchTo(&controller_->GetItem(), 1);
}

// Only the timed use needs the release, as its confirmation. Without one, the press alone is the
// whole action.
bool ExtraWeaponToggle::TakesHold() const { return UseBinding() != nullptr; }

void ExtraWeaponToggle::Press() { Input().ExtraWeaponPressed = true; }

void ExtraWeaponToggle::LetGo() {
  // A tap within one frame: the press is not taken yet, so the use it starts has nothing to confirm now.
  if (Input().ExtraWeaponPressed) {
    confirmOnTrigger_ = true;
    return;
  }
  if (TimedUseBinding* use = UseBinding()) use->Confirm();
}

// ---- auxiliary item ----

AuxiliaryItemSetup::AuxiliaryItemSetup(LocalCharacterAgent& agent, Equipment* item) : AgentOperation(agent) {
  if (!item) {
    Log::Error("AuxiliaryItemSetup: no item to set up");
    return;
  }
  controller_ = agent.CreateController(*item);
  // A viewing device the character's auxiliary entry registered stays: a placed drone's remote view runs
  // through it, and the built-in item has no view to switch into (the hands would never arrive).
  if (!dynamic_cast<RemoteViewController*>(agent.GetAuxiliaryController())) agent.SetAuxiliaryController(controller_);
}

// ---- toxin removal ----

ToxinRemovalOperation::ToxinRemovalOperation() : value_(TimedOperation::ValueOf(kOperationId)) {
  SetOperationId(kOperationId);
}

ToxinRemovalButton::ToxinRemovalButton(LocalCharacterAgent& agent, Equipment& item) : AgentOperation(agent) {
  SetOperationId(ToxinRemovalOperation::kOperationId);
  controller_ = ControllerOfClass<RemoveToxinController>(agent, item);
}

// The timer's completion callback holds this object, so it must be stopped before the object goes.
ToxinRemovalButton::~ToxinRemovalButton() { BattleTimer::Stop(timer_); }

// The comparison is strict: after a press at time 10 with the 2 s lock the button counts as used
// up to 12, and is free again at exactly 12.
bool ToxinRemovalButton::IsUsed() const { return engine::Time::time() < usedUntil_; }

void ToxinRemovalButton::Update() {
  if (timer_) timer_->Update();
  const Character* c = agent_.GetCharacterRef();
  const bool used = IsUsed();
  const bool show = agent_.HeldItemCanInteract() && c && c->HasRemovalTarget() && !used;
  agent_.SetChannelRequest(&operation_, show);
  // Take stands first in the condition so that the flag is cleared even while the lock runs. A tap
  // during the lock is thus lost instead of firing when the lock ends.
  if (!Take(Input().ToxinRemovalPressed) || used || !controller_) return;
  // The 2 s lock is a time stamp: nothing is left scheduled once the button goes.
  usedUntil_ = engine::Time::time() + kRepeatDelay;
  agent_.BeginSwitch([this] { OnSwitched(); }, controller_->GetActiveState(), &controller_->GetItem(), 1);
  // The end delay counts from the press, not from the moment the item arrives in the hands and
  // OnSwitched runs.
  BattleTimer::Start(timer_, std::nullopt, kEndDelay)->OnComplete([this] { OnEnded(); });
}

void ToxinRemovalButton::OnSwitched() {
  if (battle::RequestSender* sender = Sender()) sender->SendMessage348();
  if (Character* c = agent_.GetCharacterRef())
    battle::CommandCenter::PlayActionWith(c, kRemovalAction, kActionDuration,
                                          static_cast<float>(operation_.GetValue()));
}

void ToxinRemovalButton::OnEnded() {
  BattleTimer::Stop(timer_);
  const Character* c = agent_.GetCharacterRef();
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  // During a body override or a replay the removal ends quietly: no end message is sent and the
  // hands are not switched back. The timer has already been stopped by then.
  if ((c && c->GetBodyOverride()) || (session && session->IsReplaying())) return;
  if (battle::RequestSender* sender = Sender()) sender->SendMessage350();
  if (controller_) controller_->EnterIdleState();
  agent_.SwitchToSlotEquipment(1, {});
}

// Stopping the timer cancels the pending OnEnded, so neither the end message nor the switch back
// follows. The time stamp of the lock is left alone.
void ToxinRemovalButton::Release() { BattleTimer::Stop(timer_); }

void ToxinRemovalButton::Press() { Input().ToxinRemovalPressed = true; }

// ---- sniper sight ----

SightSwitchButton::SightSwitchButton(LocalCharacterAgent& agent) : AgentOperation(agent) {
  SetOperationId(kTakeOutId);
}

// Finds the rifle on first need and remembers the answer, even a negative one, so a primary weapon
// of another class is logged once and not on every update.
DualSightRifleController* SightSwitchButton::GetController() {
  if (looked_) return controller_;
  EquipmentController* primary = agent_.GetPrimarySlotController();
  // An empty slot is not remembered, so the lookup is tried again on the next call until a
  // controller is there.
  if (!primary) return nullptr;
  looked_ = true;
  controller_ = dynamic_cast<DualSightRifleController*>(primary);
  if (!controller_)
    Log::ErrorFormat("SightSwitchButton: the primary slot's controller (equipment {0}) has no sniper sight",
                     primary->GetItem().GetEquipmentId());
  return controller_;
}

void SightSwitchButton::Update() {
  DualSightRifleController* rifle = GetController();
  if (!rifle) return;
  battle::InputState& input = Input();
  const bool inHand = agent_.GetHeldController() == rifle;
  Equipment* item = &rifle->GetItem();
  // When the rifle is not in hand and a switch is barred, no branch runs: the id stays as it was
  // and a pressed flag is left standing.
  if (!inHand && MovementAllowsSwitch(agent_) && CanStartSwitch(agent_)) {
    SetOperationId(kTakeOutId);
    if (Take(input.SightItemPressed))
      agent_.BeginSwitch(
          [this, item] {
            // Marks that this button brought the rifle out, which makes the end of Update turn the
            // sight on without a second press.
            used_ = true;
            agent_.SwitchToThen(item, 1, {});
          },
          rifle->GetPrimaryState(), item, 1);
  } else if (inHand && rifle->GetSightMode() != 1) {
    SetOperationId(kSightOnId);
    if (Take(input.SightOnPressed)) rifle->HandleInputPhase(DualSightRifleController::kSightOnInput);
  } else if (inHand && rifle->GetSightMode() != 0) {
    // Reached only with sight mode 1, since the branch before takes every other mode while the
    // rifle is in hand.
    SetOperationId(kSightOffId);
    if (Take(input.SightOffPressed)) rifle->HandleInputPhase(DualSightRifleController::kSightOffInput);
  }
  if (!used_) return;
  // Sends the sight-on input again on each update while the rifle is held and its mode is not yet
  // 1. The mark is dropped once the mode is reached or the rifle is not in the hands.
  if (rifle->GetSightMode() != 1 && agent_.GetHeldController() == rifle) {
    rifle->HandleInputPhase(DualSightRifleController::kSightOnInput);
    return;
  }
  used_ = false;
}

void SightSwitchButton::Press() {
  battle::InputState& input = Input();
  // The id set by the latest Update decides which flag is raised, so a press does what the button
  // currently stands for. Other ids are ignored.
  switch (GetOperationId()) {
    case kSightOnId: input.SightOnPressed = true; break;
    case kSightOffId: input.SightOffPressed = true; break;
    case kTakeOutId: input.SightItemPressed = true; break;
    default: break;
  }
}

}  // namespace kestrel::character
