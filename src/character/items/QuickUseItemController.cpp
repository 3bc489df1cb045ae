/*
 * Runs a stowed item's use as one short motion while another item stays in the hands. Input 12
 * reaches the stowed state, which calls QuickUse on its controller; that equips the item and
 * enters QuickUseState on whichever controller is in hand afterwards, so the state need not belong
 * to this item's controller. The state plays and reports the action, drives its own timer from its
 * updates, and sends its controller to the ready state when the time is up.
 */
#include "character/items/QuickUseItemController.h"

#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/equipment_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

int& BegunCount() {
  static int count = 0;
  return count;
}

/// The controller of the item in the character's hands.
EquipmentController* InHand(const LocalCharacterAgent& agent) { return agent.GetHeldController(); }
}  // namespace

void QuickUseItemController::SetupStates() {
  // Only empty slots are filled, so a state set before this call stays in place.
  if (!GetDefaultState()) SetDefaultState(CreateStateFromConfig<QuickUseStowedState>(0));
  if (!GetPrimaryState()) SetPrimaryState(CreateStateFromColumn<EquipState>(kEquipColumn));
  if (!GetDrawState()) SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
  StowedItemController::SetupStates();
}

int32_t QuickUseItemController::SelectOperationId() {
  const int32_t id = StowedItemController::SelectOperationId();
  // No active controller counts like another item's: the use operation is still replaced. Without
  // a config row the base's choice stands.
  if (id != GetUseOperationId() || !owner_ || owner_->GetActiveEquipmentController() == this) return id;
  return item_.GetConfig() ? item_.GetConfig()->GetOperationId35() : id;
}

void QuickUseItemController::QuickUse() {
  LocalCharacterAgent* agent = owner_;
  Character* c = agent ? agent->GetCharacterRef() : nullptr;
  // Action 16 still playing means a quick use is under way, so a repeated input is dropped before
  // anything is equipped.
  if (!c || c->GetActionId() == kQuickUseAction) return;
  EquipmentController* hand = InHand(*agent);
  const ActionState* current = hand ? hand->GetStateMachine().GetCurrent() : nullptr;
  // Empty hands, or a controller without a current state, do not block the use; only a current
  // state that refuses does.
  if (current && !current->CanUseItem()) return;
  // The item itself, not a fixed item of its config id: the hands' target pair becomes its swap pair.
  agent->Equip(&item_);
  // Equipping may hand the hands to another controller.
  if (EquipmentController* now = InHand(*agent)) now->EnterLazyState<QuickUseState>();
  if (battle::RequestSender* sender = Sender()) sender->SendMessage550(c->GetViewEyePosition(), c->GetAimRotationValue());
  ++BegunCount();
}

int QuickUseItemController::UsesBegun() { return BegunCount(); }

void QuickUseStowedState::HandleInput(int32_t code, const std::any& argument) {
  TimedActionState::HandleInput(code, argument);
  if (code != QuickUseItemController::kQuickUseInput) return;
  if (auto* c = dynamic_cast<QuickUseItemController*>(GetController())) c->QuickUse();
}

void QuickUseState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  LocalCharacterAgent* agent = Owner();
  // With no item in use beside the held one, the use takes the held item's rate (none would make it end at once).
  const EquipmentController* inUse = agent ? agent->GetActiveEquipmentController() : nullptr;
  if (!inUse) inUse = GetController();
  const config::EquipmentRowE* rowE = inUse ? inUse->GetItem().GetConfigE() : nullptr;
  const auto& settings = settings::BattleSettings::GetInstance().QuickUse;
  // The second number scales the duration: 2 with a column 3 of 0.5 gives a timer of 1. Without a
  // row it is 0, and so is the product.
  const battle::FloatPair pair{settings.QuickUseDuration, rowE ? rowE->GetColumn3() : 0.0f};
  if (Character* c = agent ? agent->GetCharacterRef() : nullptr)
    battle::CommandCenter::PlayAction(c, QuickUseItemController::kQuickUseAction, pair);
  if (agent) agent->FadeWeightOutAt(std::nullopt, settings.QuickUseFadeTime);
  if (battle::RequestSender* sender = Sender())
    sender->SendActionStateVec(QuickUseItemController::kQuickUseAction, {pair.First, pair.Second});
  // The callback captures this state, so the timer must not run past its stay; OnExit stops it for
  // that reason, and only OnUpdate advances it here.
  BattleTimer::Start(timer_, std::nullopt, pair.First * pair.Second)->OnComplete([this] { OnDone(); });
}

void QuickUseState::OnUpdate() {
  ActionState::OnUpdate();
  if (timer_) timer_->Update();
}

void QuickUseState::OnExit() {
  BattleTimer::Stop(timer_);
  ActionState::OnExit();
}

void QuickUseState::OnDone() {
  // The timer is stopped before the ready state is entered, so the finished use leaves none
  // running behind the state change.
  BattleTimer::Stop(timer_);
  if (EquipmentController* c = GetController()) c->EnterReadyState();
}

}  // namespace kestrel::character
