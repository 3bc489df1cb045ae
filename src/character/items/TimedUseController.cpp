/*
 * Offers an item's use as an operation on the agent and leads the hands into it once chosen.
 * UpdateStates decides whether the operation is shown, BeginUse switches to the primary state, and
 * a transition continues from there to the use state.
 */
#include "character/items/TimedUseController.h"

#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/UseStates.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/operations/TimedOperation.h"

namespace kestrel::character {

TimedUseController::TimedUseController(LocalCharacterAgent& owner, Equipment& item)
    : EquipmentController(owner, item) {
  // The last callable reads the item's count whenever it is asked, so the operation does not keep
  // a copy.
  operation_ = std::make_unique<TimedOperation>(
      kUseOperationId, [this] { BeginUse(); }, TimedOperation::Action{}, TimedOperation::Action{},
      TimedOperation::Query{}, [this] { return static_cast<float>(item_.GetCount()); });
}

// Defined here because deleting the operation needs the full TimedOperation type, which the header
// only declares.
TimedUseController::~TimedUseController() = default;

void TimedUseController::Release() {
  // The agent releases its controllers before it lets go of its operations.
  if (owner_ && operation_) owner_->SetOperationRunning(*operation_, false);
  shown_ = false;
  EquipmentController::Release();
}

void TimedUseController::SetupStates() {
  // Slots that are already filled keep their state; only empty ones get the defaults.
  if (!GetPrimaryState()) SetPrimaryState(CreateStateFromColumn<EquipState>(kEquipColumn));
  if (!GetDrawState()) SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
  if (!use_) use_ = CreateStateFromColumn<ReportingUseState>(kUseColumn);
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
  // The agent is told only of changes: three shown frames in a row make one call with true, and
  // the first hidden frame one with false.
  if (shown != shown_) owner_->SetOperationRunning(*operation_, shown);
  shown_ = shown;
}

void TimedUseController::BeginUse() {
  if (!owner_) return;
  owner_->BeginSwitch(
      [this] {
        // Runs when the switch calls back. The active pair is read again here, since it may have
        // changed after BeginSwitch was given its second part.
        owner_->SetLeanState(1);
        owner_->StartSwitchSequence(owner_->GetActivePair(&item_), 1, {});
      },
      GetPrimaryState(), owner_->GetActivePair(&item_).Second, 1);
}

}  // namespace kestrel::character
