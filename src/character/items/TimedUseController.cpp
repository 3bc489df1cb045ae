#include "character/items/TimedUseController.h"

#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/operations/TimedOperation.h"
#include "config/tables/loadout_tables.gen.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

TimedUseController::TimedUseController(LocalCharacterAgent& owner, Equipment& item)
    : EquipmentController(owner, item) {
  operation_ = std::make_unique<TimedOperation>(
      kUseOperationId, [this] { BeginUse(); }, TimedOperation::Action{}, TimedOperation::Action{},
      TimedOperation::Query{}, [this] { return static_cast<float>(item_.GetCount()); });
}

TimedUseController::~TimedUseController() = default;

void TimedUseController::Release() {
  // The agent releases its controllers before it lets go of its operations.
  if (owner_ && operation_) owner_->SetOperationRunning(*operation_, false);
  shown_ = false;
  EquipmentController::Release();
}

void TimedUseController::SetupStates() {
  if (!GetPrimaryState()) SetPrimaryState(CreateStateFromColumn<EquipState>(kEquipColumn));
  if (!GetDrawState()) SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
  if (!use_) use_ = CreateStateFromColumn<TimedItemUseState>(kUseColumn);
  if (!GetDefaultState()) SetDefaultState(AddState<ItemStowedState>(nullptr));
  EquipmentController::SetupStates();
}

void TimedUseController::SetupTransitions() {
  EquipmentController::SetupTransitions();
  if (GetPrimaryState() && use_) GetPrimaryState()->AddTransition(TransitionTrigger::Done, use_);
}

void TimedUseController::UpdateStates() {
  EquipmentController::UpdateStates();
  if (!owner_) return;
  const Character* c = owner_->GetCharacterRef();
  const bool shown = SelectOperationId() == GetUseOperationId() && c && c->GetBodyOverride();
  if (shown != shown_) owner_->SetOperationRunning(*operation_, shown);
  shown_ = shown;
}

void TimedUseController::BeginUse() {
  if (!owner_) return;
  owner_->BeginSwitch(
      [this] {
        owner_->SetLeanState(1);
        owner_->StartSwitchSequence(owner_->GetActivePair(&item_), 1, {});
      },
      GetPrimaryState(), owner_->GetActivePair(&item_).Second, 1);
}

void TimedUseController::EndUse() {
  if (owner_) owner_->StartSwitchSequence(owner_->GetActivePair(&item_), 1, {});
}

TimedItemUseState::~TimedItemUseState() { BattleTimer::Stop(timer_); }

void TimedItemUseState::OnEnter(ActionState* previous) {
  (void)previous;
  EquipmentController* controller = GetController();
  LocalCharacterAgent* agent = Owner();
  if (!controller) return;
  Equipment& item = controller->GetItem();
  const config::EquipmentRow* row = item.GetConfig();
  const config::EquipmentRowE* rowE = item.GetConfigE();
  const float first = row ? row->GetColumn13() : 0;
  const float length = first + (row ? row->GetColumn14() : 0);
  const float scale = rowE ? rowE->GetColumn3() : 1.0f;
  if (Character* c = agent ? agent->GetCharacterRef() : nullptr)
    battle::CommandCenter::PlayActionWith(c, kUseAction, length, scale);
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender())) {
    sender->SendActionState(kUseAction, length, scale);
    sender->SendItemState(item.GetSlotId(), 1, 1);
  }
  BattleTimer::Start(timer_, std::nullopt, first * scale)
      ->OnComplete([this] { OnTimerDone(); })
      ->OnCancel([this] { OnTimerStopped(); });
}

void TimedItemUseState::OnUpdate() {
  ActionState::OnUpdate();
  if (timer_) timer_->Update();
}

void TimedItemUseState::OnExit() {
  BattleTimer::Stop(timer_);
  ActionState::OnExit();
}

void TimedItemUseState::OnTimerDone() {
  BattleTimer::Stop(timer_);
  if (auto* c = dynamic_cast<TimedUseController*>(GetController())) c->EndUse();
}

}  // namespace kestrel::character
