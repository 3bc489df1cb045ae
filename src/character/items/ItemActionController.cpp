/*
 * Runs a throw as a chain of states: equip, ready, an optional preparation, hold, throw, return
 * and stowed. SetupStates makes the states and a transition set then links them, by the state
 * flags or by the Done a state triggers, so the states have to exist first. The hold, prepare and
 * throw states find their controller through ThrowerOf, play an action on the local character,
 * report it to the sender and call the controller's hooks. Timers end the preparation and the
 * throw; the states advance them in OnUpdate and stop them in OnExit.
 */
#include "character/items/ItemActionController.h"

#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/items/TrajectoryPredictor.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

namespace {
// Null when the network manager's sender is of another type; the callers then skip the report but
// still play the local action.
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

ItemActionController* ThrowerOf(const ActionState& state) {
  return dynamic_cast<ItemActionController*>(state.GetController());
}

Character* CharacterOf(const EquipmentController& controller) {
  LocalCharacterAgent* agent = controller.GetOwner();
  return agent ? agent->GetCharacterRef() : nullptr;
}
}  // namespace

ThrownItem* ItemActionController::TryGetItem() const { return dynamic_cast<ThrownItem*>(&item_); }

float ItemActionController::GetThrowDuration() const {
  const ThrownItem* item = TryGetItem();
  return item ? item->GetValue1() : 0.0f;
}

// Counted from the start of the throw, like the duration. It must not be later than the duration,
// or the throw's end is triggered before its release.
float ItemActionController::GetReleaseTime() const {
  const ThrownItem* item = TryGetItem();
  return item ? item->GetValue2() : 0.0f;
}

float ItemActionController::GetPrepareDuration() const {
  const ThrownItem* item = TryGetItem();
  return item ? item->GetValue3() : 0.0f;
}

void ItemActionController::SetupStates() {
  HeldItemController::SetupStates();
  // A slot is filled only while empty, so a subclass that sets its own state before calling this
  // keeps it. The stowed state is the one made without a column.
  if (!GetStateSlotC()) SetStateSlotC(CreateStateFromColumn<ThrowReadyState>(kReadyColumn));
  if (!GetPrimaryState()) SetPrimaryState(CreateStateFromColumn<ThrowEquipState>(kEquipColumn));
  if (!GetDrawState()) SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
  if (!GetDefaultState()) SetDefaultState(AddState<ItemStowedState>(nullptr));
  if (!holdState_) holdState_ = CreateStateFromColumn<ThrowHoldState>(kHoldColumn);
  if (!prepareState_) prepareState_ = CreateStateFromColumn<ThrowPrepareState>(kPrepareColumn);
  if (!throwState_) throwState_ = CreateStateFromColumn<ThrowReleaseState>(kThrowColumn);
  if (!returnState_) returnState_ = CreateStateFromColumn<ThrowReturnState>(kReturnColumn);
}

void ItemActionController::SetupTransitions() { ApplyStandardTransitions(); }

void ItemActionController::ApplyStandardTransitions() {
  ActionState* ready = GetStateSlotC();
  if (ActionState* primary = GetPrimaryState()) Forward(*primary, ready, TransitionTrigger::Done);
  if (ready) ScheduleStateCall(*ready, holdState_, TransitionTrigger::Updated, 1);
  // The hold, throw and return states are dereferenced without a test, so SetupStates must have
  // run before either transition set is applied.
  ScheduleStateCall(*holdState_, throwState_, TransitionTrigger::Updated, 0);
  Forward(*throwState_, returnState_, TransitionTrigger::Done);
  Forward(*returnState_, GetDefaultState(), TransitionTrigger::Done);
}

void ItemActionController::ApplyPrepareTransitions() {
  ActionState* ready = GetStateSlotC();
  if (ActionState* primary = GetPrimaryState()) Forward(*primary, ready, TransitionTrigger::Done);
  if (ready) {
    // A press sets flag 1, and with flag 2 still clear ready goes to the preparation. That state
    // sets flag 2 on entry, so a later pass through ready goes straight to hold by the next line
    // instead of preparing twice.
    AddTransitionWhen(*ready, prepareState_, TransitionTrigger::Updated, [this] { return IsPrepareWanted(); });
    ScheduleStateCall(*ready, holdState_, TransitionTrigger::Updated, 2);
  }
  // Two ways lead on from a finished preparation: to the throw if the button was released (flag
  // 0), else to hold. The throw is added first.
  ScheduleStateCall(*prepareState_, throwState_, TransitionTrigger::Done, 0);
  Forward(*prepareState_, holdState_, TransitionTrigger::Done);
  ScheduleStateCall(*holdState_, throwState_, TransitionTrigger::Updated, 0);
  Forward(*throwState_, returnState_, TransitionTrigger::Done);
  Forward(*returnState_, GetDefaultState(), TransitionTrigger::Done);
}

bool ItemActionController::IsPrepareWanted() const { return GetStateFlag(1) == 1 && GetStateFlag(2) != 1; }

void ItemActionController::RequestPrepare() {
  // Only an item with the ready flag, such as ArmedThrownItem, is armed; for a plain ThrownItem
  // the cast gives null and just the report is sent.
  if (auto* armed = dynamic_cast<battle::IProperty<battle::prop::SetReadyFlag>*>(&item_))
    battle::CommandCenter::SetReadyFlag(armed, true);
  if (battle::RequestSender* sender = Sender()) sender->SendActionState(kPrepareAction, GetPrepareDuration(), 1.0f);
}

void ItemActionController::UpdateStates() {
  HeldItemController::UpdateStates();
  UpdatePreview();
}

void ItemActionController::UpdatePreview() {
  // An item that is no longer the one in hand must not ask for a preview, even if its state
  // machine still rests in hold.
  if (!owner_ || owner_->GetHeldController() != this) return;
  ActionState* current = GetStateMachine().GetCurrent();
  if (!current || current != holdState_) return;
  // Asked for again on each update while holding; an item without this row shows no preview.
  if (const config::EquipmentRowB* rowB = item_.GetConfigB())
    TrajectoryPredictor::Request(static_cast<int>(rowB->GetPhysicsObjectId()), true);
}

// ---- states ----

void ThrowHoldState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  ItemActionController* controller = ThrowerOf(*this);
  if (!controller) return;
  // A missing character skips only the local action; the report and the aim hook still go out.
  if (Character* c = CharacterOf(*controller))
    battle::CommandCenter::PlayAction(c, ItemActionController::kHoldAction, {0, 0});
  if (battle::RequestSender* sender = Sender()) sender->SendActionStateVec(ItemActionController::kHoldAction, {});
  controller->OnAim(true);
}

void ThrowHoldState::OnExit() {
  ActionState::OnExit();
  // Pairs with the OnAim(true) of OnEnter whichever way hold is left, so a subclass can undo there
  // what it began.
  if (ItemActionController* controller = ThrowerOf(*this)) controller->OnAim(false);
}

void ThrowPrepareState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  ItemActionController* controller = ThrowerOf(*this);
  if (!controller) return;
  controller->RequestPrepare();
  // Marks the preparation as started, which is what keeps IsPrepareWanted from asking for it
  // again.
  controller->SetStateFlag(2, 1);
  const float duration = controller->GetPrepareDuration();
  if (Character* c = CharacterOf(*controller))
    battle::CommandCenter::PlayActionWith(c, ItemActionController::kPrepareAction, duration, 1.0f);
  // The local action, the report and this timer share one duration, so they end together. The
  // timer is stopped before Done is triggered, so nothing is left running when the transition is
  // taken.
  BattleTimer::Start(timer_, std::nullopt, duration)->OnComplete([this] {
    BattleTimer::Stop(timer_);
    GetHandlers().Trigger(TransitionTrigger::Done);
  });
  controller->OnPrepared();
}

void ThrowPrepareState::OnUpdate() {
  ActionState::OnUpdate();
  // A release seen by this frame's transitions goes before the end of the preparation.
  if (GetController()->GetStateMachine().GetPending()) return;
  if (timer_) timer_->Update();
}

void ThrowPrepareState::OnExit() {
  ActionState::OnExit();
  // Needed when a release leaves the state early: the callback holds this state and must not
  // trigger Done after it was left.
  BattleTimer::Stop(timer_);
}

void ItemActionController::OnActionStart(float duration) {
  // The base action and its report; an override that plays another action has to send its own
  // report too.
  if (Character* c = CharacterOf(*this)) battle::CommandCenter::PlayActionWith(c, kThrowAction, duration, 1.0f);
  if (battle::RequestSender* sender = Sender()) sender->SendActionState(kThrowAction, duration, 1.0f);
}

void ThrowReleaseState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  // The state object is used again for later throws, so the result of the last one is cleared
  // first.
  released_ = false;
  ItemActionController* controller = ThrowerOf(*this);
  if (!controller) return;
  const float duration = controller->GetThrowDuration();
  controller->OnActionStart(duration);
  // With a release time of 0.4 and a duration of 1.0, the hook runs at 0.4 and Done follows at
  // 1.0. The item goes inactive only after OnRelease, so the hook still finds it as it was during
  // the throw.
  BattleTimer::Start(releaseTimer_, std::nullopt, controller->GetReleaseTime())->OnComplete([this, controller] {
    BattleTimer::Stop(releaseTimer_);
    released_ = true;
    controller->OnRelease();
    battle::CommandCenter::SetActive(&controller->GetItem(), false);
  });
  BattleTimer::Start(endTimer_, std::nullopt, duration)->OnComplete([this] {
    BattleTimer::Stop(endTimer_);
    GetHandlers().Trigger(TransitionTrigger::Done);
  });
}

void ThrowReleaseState::OnUpdate() {
  ActionState::OnUpdate();
  // The release runs before the end when both fall in one frame.
  if (releaseTimer_) releaseTimer_->Update();
  if (endTimer_) endTimer_->Update();
}

void ThrowReleaseState::OnExit() {
  ActionState::OnExit();
  // Leaving before the release time cancels the release: OnRelease is not called, released_ stays
  // false and the item is not made inactive here.
  BattleTimer::Stop(releaseTimer_);
  BattleTimer::Stop(endTimer_);
}

}  // namespace kestrel::character
