/*
 * Hides and reports a thrown device, and later takes it back in two steps around a delay. The
 * retrieve sends its first request, switches the hands and leaves a cancellable call behind, which
 * sends the second request and returns the hands to the slot item. That call uses the owner and
 * the idle state after the delay, so the controller must cancel it before either goes.
 */
#include "character/weapons/DeployableController.h"

#include "battle/DelayedCall.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/Character.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}
const settings::BattleSettings::RetrieveGroup& Reach() {
  return settings::BattleSettings::GetInstance().RetrieveSettings;
}
}  // namespace

float DeployableController::GetReachDistance() const { return Reach().MaxDistance; }
float DeployableController::GetAimLineDistance() const { return Reach().MaxSightDistance; }
float DeployableController::GetEdgeAngle() const { return Reach().EdgeAngle; }

DeployableController::~DeployableController() {
  // The confirm runs through the owner; a controller gone with its agent cancels it.
  if (confirm_) confirm_->Cancelled = true;
}

ActionState* DeployableController::CreateRetrieveState() {
  return CreateStateFromColumn<DeployRetrieveState>(kRetrieveColumn);
}

void DeployableController::OnActionStart(float duration) {
  (void)duration;  // the device's own action has its fixed length
  battle::CommandCenter::Deactivate(&GetItem());
  Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  if (c) battle::CommandCenter::PlayActionWith(c, kDeployAction, kDeployLength, 1.0f);
  // The report goes out even when there is no character to play the action on.
  if (battle::RequestSender* sender = Sender()) sender->SendActionState(kDeployAction, kDeployLength, 1.0f);
}

void DeployableController::BeginRetrieve() {
  if (ActionState* retrieve = GetRetrieveState()) retrieve->ResetState();
  battle::IWorldObject* target = GetRetrieveTarget();
  Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  if (!target || !c) return;
  const ecs::PackedId id = target->GetId();
  const engine::Vector3 position = c->GetPosition();
  // The first vector carries the height alone: a character at (3, 1.5, 8) sends (0, 1.5, 0) and
  // then the full position.
  if (battle::RequestSender* sender = Sender()) sender->SendMessage352(id.value, {0, position.y, 0}, position);
  ActionState* state = GetRetrieveState();
  owner_->BeginSwitch(
      [state] {
        if (state) state->Enter();
      },
      state, owner_->GetActivePair(&GetItem()).Second, 1);
  // A confirm still waiting from an earlier retrieve is dropped, so one retrieve cannot end the
  // switch of the next.
  if (confirm_) confirm_->Cancelled = true;
  LocalCharacterAgent* agent = owner_;
  ActionState* idle = GetDefaultState();  // the controller cancels the call before its states go
  // The call keeps the target's id, not its pointer, so it reads nothing from the object after the
  // delay.
  confirm_ = battle::DelayedCall::RunCancellable(
      [agent, id, idle] {
        if (idle) idle->ResetState();
        if (battle::RequestSender* sender = Sender()) sender->SendMessage354(id.value);
        agent->SwitchToSlotEquipment(1, {});
      },
      kConfirmDelay);
}

}  // namespace kestrel::character
