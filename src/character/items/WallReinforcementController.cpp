/*
 * Drives a held tool through one timed operation on an interact target of the map. Trigger
 * notifications keep a list of targets, and the states poll FindInteractTarget as they update to
 * steer the hints, the aim blend and the interact button. A usable target moves the tool from the
 * no-target state to the ready state once the aim blend is full, and an interact request there
 * starts the operate state. That state poses the character, reports the start to the server and
 * ends by input or by completion, both of which go through Finish.
 */
#include "character/items/WallReinforcementController.h"

#include <algorithm>

#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/ports/Texts.h"
#include "battle/session/InputState.h"
#include "battle/systems/BattleHints.h"
#include "character/CharacterTimers.h"
#include "character/OperableTargets.h"
#include "character/core/Character.h"
#include "character/core/UseBindings.h"
#include "character/items/BarricadeController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "settings/ToolAssets.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {

namespace {
constexpr int32_t kCaption = 13013;
constexpr int32_t kCancelInput = 11, kAbortInput = 23;
constexpr float kRestoreTime = 0.2f;

battle::BattleHints& Hints() { return battle::BattleHints::GetInstance(); }
const settings::BattleSettings::OperateTargetGroup& Targets() {
  return settings::BattleSettings::GetInstance().OperateTargets;
}
// Null when the network manager's sender is not a battle sender, so callers test it and drop the
// message.
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}
// The dynamic cast gives null for a state that belongs to another kind of controller, which is why
// callers test the result first.
WallReinforcementController* WallOf(const ActionState& s) {
  return dynamic_cast<WallReinforcementController*>(s.GetController());
}
// Without an agent or a character the identity rotation stands in, so callers need no null test.
engine::Quaternion AimRotationOf(const LocalCharacterAgent* agent) {
  const Character* c = agent ? agent->GetCharacterRef() : nullptr;
  return c ? c->GetAimRotationValue() : engine::Quaternion::identity();
}
}  // namespace

// A state is made only where none is set, so running this again keeps the states already in use.
void WallReinforcementController::SetupStates() {
  if (!GetDefaultState()) SetDefaultState(AddState<WallReinforcementStowedState>(nullptr));
  if (!GetOperateState()) SetOperateState(CreateStateFromColumn<WallReinforcementOperateState>(8));
  // This state and ready_ below are built from the same column: slot C holds the tool without a
  // usable target, ready_ holds it with one.
  if (!GetStateSlotC()) SetStateSlotC(CreateStateFromColumn<WallReinforcementNoTargetState>(kReadyColumn));
  if (!ready_) ready_ = CreateStateFromColumn<WallReinforcementReadyState>(kReadyColumn);
  if (!GetPrimaryState()) SetPrimaryState(CreateStateFromColumn<WallReinforcementEquipState>(kEquipColumn));
  if (!GetDrawState()) SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
  OperableToolController::SetupStates();
}

namespace {
// The target a sensed trigger stands for: given itself, or a point on the collider's object or one above it
// (the character's sensor reports the collider it met, as it does for the board's openings).
InteractTarget* TargetOf(const std::any& component) {
  // any_cast matches the stored type exactly, so the value must be a non-const InteractTarget* or
  // engine::Collider*. Anything else leaves the object null and gives null.
  if (const auto* t = std::any_cast<InteractTarget*>(&component)) return *t;
  const auto* collider = std::any_cast<engine::Collider*>(&component);
  engine::GameObject* object = collider && *collider ? (*collider)->gameObject().get() : nullptr;
  // Climbs from the collider's own object to the root, so a trigger on a child object finds the
  // target on its parent. The closest object that carries a target wins.
  for (; object; object = object->transform()->parent() ? object->transform()->parent()->gameObject().get() : nullptr)
    for (const engine::Ref<engine::Component>& c : object->GetComponents<engine::Component>())
      if (auto* t = dynamic_cast<InteractTarget*>(c.get())) return t;
  return nullptr;
}
}  // namespace

void WallReinforcementController::OnTriggerEnter(const std::any& component) {
  OperableToolController::OnTriggerEnter(component);
  if (InteractTarget* t = TargetOf(component)) AddTarget(t);
}

void WallReinforcementController::OnTriggerExit(const std::any& component) {
  OperableToolController::OnTriggerExit(component);
  if (InteractTarget* t = TargetOf(component)) RemoveTarget(t);
}

void WallReinforcementController::AddTarget(InteractTarget* target) {
  // The list holds plain pointers it does not own, and FindInteractTarget dereferences them, so a
  // target must be removed before it is destroyed.
  if (target && std::find(targets_.begin(), targets_.end(), target) == targets_.end()) targets_.push_back(target);
}

void WallReinforcementController::RemoveTarget(InteractTarget* target) { std::erase(targets_, target); }

// Tries the targets in the order they were entered and stops at the first that passes, not at the
// nearest: with A entered before B and both usable, A is given. It also writes the pending hint,
// so it is not a pure query. The out pointer is non-null exactly when the result is true.
bool WallReinforcementController::FindInteractTarget(InteractTarget*& out) {
  out = nullptr;
  // With no items left the search ends here and the pending hint keeps its earlier value.
  if (GetItemCount() == 0) return false;
  const OperatorPose pose = PoseOf(owner_);
  for (InteractTarget* target : targets_) {
    // Reach is tested first, so the path query runs just for targets within reach.
    if (!target->IsInReach(pose.position, pose.eye, pose.aim)) continue;
    if (IsOperatePathBlocked(*target)) {
      Hints().SetPendingHint(Targets().PathBlockedHint);
      continue;
    }
    out = target;
    Hints().SetPendingHint(0);
    return true;
  }
  Hints().SetPendingHint(Targets().NoTargetHint);
  return false;
}

// Tests the walk to the operate position for the current aim rotation. The operate state derives
// its pose position by the same call, so both must keep using it, or the character could be sent
// to a spot that was not tested.
bool WallReinforcementController::IsOperatePathBlocked(const InteractTarget& target) const {
  const OperatorPose pose = PoseOf(owner_);
  return !world::PhysicsQuery::CanMoveTo(pose.position, target.GetOperatePosition(AimRotationOf(owner_)),
                                         Targets().PathTestHeight, 1.0f);
}

void WallReinforcementController::SendPhase(int32_t phase, const InteractTarget& target,
                                            std::optional<engine::Vector3> position,
                                            std::optional<engine::Vector3> euler) {
  // Without a battle sender the message is dropped silently; a missing config row below still
  // sends, with id 0.
  battle::RequestSender* sender = Sender();
  if (!sender) return;
  const config::EquipmentRow* row = item_.GetConfig();
  sender->SendMessage380(item_.GetSlotId(), row ? static_cast<uint32_t>(row->GetId()) : 0, phase,
                         static_cast<uint32_t>(target.GetTargetId()), position, euler, std::nullopt, std::nullopt);
}

void WallReinforcementController::Finish() {
  // Comes before the owner test, so the item's stage is reset even when no owner is attached.
  battle::CommandCenter::SetStageC(&item_, 0);
  if (!owner_) return;
  owner_->SwitchToSlotEquipment(1, {});
  owner_->QueueStateReport(1);
}

// ---- states ----

void WallReinforcementStowedState::OnUpdate() {
  OperableToolStowedState::OnUpdate();
  WallReinforcementController* wall = WallOf(*this);
  LocalCharacterAgent* agent = Owner();
  if (!wall || !agent) return;
  InteractTarget* target = nullptr;
  const bool shown = wall->FindInteractTarget(target) && agent->HeldItemCanInteract();
  // Acts only on a change: over the updates false, true, true, false the event goes out twice, at
  // the second and the fourth, and the button request changes with it.
  if (shown == shown_) return;
  EventMessenger::Broadcast<bool>(kInteractTargetShownEvent, shown);
  shown_ = shown;
  if (ItemUseBinding* button = wall->GetStateSlotB()) agent->SetChannelRequest(button, shown);
}

void WallReinforcementStowedState::OnExit() {
  OperableToolStowedState::OnExit();
  EventMessenger::Broadcast<bool>(kInteractTargetShownEvent, false);
  // Lets the next stay in this state announce a target again. With the old true kept, a target
  // still usable would look unchanged and be skipped above.
  shown_ = false;
  WallReinforcementController* wall = WallOf(*this);
  if (wall && Owner())
    if (ItemUseBinding* button = wall->GetStateSlotB()) Owner()->SetChannelRequest(button, false);
}

void WallReinforcementOperateState::Begin(InteractTarget* target) {
  // Must be set before Enter, because OnEnter and GetUseDuration read it.
  target_ = target;
  Enter();
}

void WallReinforcementOperateState::StartWithTarget(const std::any& target) {
  // A value of another type becomes a null target, which OnEnter answers by going back to idle.
  const auto* t = std::any_cast<InteractTarget*>(&target);
  Begin(t ? *t : nullptr);
}

float WallReinforcementOperateState::GetUseDuration() {
  const settings::ToolAssetI* cfg = Wall() ? Wall()->GetConfig() : nullptr;
  // A missing target counts as kind -1, so it takes the same logged path as an unknown kind and
  // gives 0.
  const int32_t kind = target_ ? target_->GetTargetKind() : -1;
  if (kind < 0 || kind > 2) {
    Log::ErrorFormat("interact target kind {0} is not a wall kind", kind);
    return 0;
  }
  if (!cfg) return 0;
  return kind == 2 ? cfg->OperateTimeB() : cfg->OperateTimeA();
}

std::string WallReinforcementOperateState::GetCaption() { return battle::Texts::Get(kCaption); }

void WallReinforcementOperateState::OnEnter(ActionState* previous) {
  OperableToolUseState::OnEnter(previous);
  WallReinforcementController* wall = Wall();
  LocalCharacterAgent* agent = Owner();
  Character* c = agent ? agent->GetCharacterRef() : nullptr;
  const int32_t kind = target_ ? target_->GetTargetKind() : -1;
  if (!wall || !c || kind < 0 || kind > 2) {
    // No target to work on, or one of an unknown kind (logged by the duration): nothing is started.
    if (wall) wall->EnterIdleState();
    return;
  }
  agent->SignalMoveStatePrimary(true);
  // The target's kind serves as the item's stage until Finish sets it back to 0.
  battle::CommandCenter::SetStageC(&wall->GetItem(), kind);
  // The same duration feeds the action and the pose below, which keeps the two in step.
  const float time = GetUseDuration();
  battle::CommandCenter::PlayActionWith(c, kind == 2 ? 17 : 10, time, 1.0f);
  const engine::Quaternion aim = AimRotationOf(agent);
  const engine::Vector3 position = target_->GetOperatePosition(aim);
  const engine::Quaternion rotation = target_->GetOperateRotation(aim);
  const settings::ToolAssetI* cfg = wall->GetConfig();
  const float blend = cfg ? cfg->AimBlendTime() : 0;
  // The third time is what the aim blend leaves over: a duration of 5 with a blend of 0.5 gives
  // 4.5. A duration shorter than the blend gives 0 instead of a negative time.
  agent->BeginOperatePose(position, rotation, OperateTimes{blend, time, std::max(0.0f, time - blend)}, kind);
  // Only the start phase carries a position and angles; the cancel and complete calls leave both
  // empty.
  wall->SendPhase(WallReinforcementController::kStartPhase, *target_, position, rotation.eulerAngles());
  Hints().HideHint();
}

// Ends the operation early: the state goes to idle, the presenter's work is cancelled, height and
// pose return over kRestoreTime, and Finish then switches back to the slot item.
void WallReinforcementOperateState::HandleInput(int32_t code, const std::any& argument) {
  (void)argument;
  if (code != kCancelInput && code != kAbortInput) return;
  WallReinforcementController* wall = Wall();
  LocalCharacterAgent* agent = Owner();
  if (!wall || !agent) return;
  if (code == kCancelInput && target_) wall->SendPhase(WallReinforcementController::kCancelPhase, *target_);
  wall->EnterIdleState();
  agent->GetPresenter().CancelAll();
  agent->ApplyStateHeight(kRestoreTime);
  agent->StartPoseBlend(kRestoreTime);
  wall->Finish();
}

void WallReinforcementOperateState::OnUseComplete() {
  WallReinforcementController* wall = Wall();
  if (!wall) return;
  wall->Finish();
  // Finish leaves target_ as it is, so it can still be named here. Without a target the tool is
  // put away but no completion is sent.
  if (target_) wall->SendPhase(WallReinforcementController::kCompletePhase, *target_);
}

void WallReinforcementNoTargetState::OnEnter(ActionState* previous) {
  SimpleActionState::OnEnter(previous);
  if (LocalCharacterAgent* agent = Owner()) agent->SwitchToSlotEquipmentThen(1, {});
}

void WallReinforcementNoTargetState::OnUpdate() {
  SimpleActionState::OnUpdate();
  WallReinforcementController* wall = WallOf(*this);
  LocalCharacterAgent* agent = Owner();
  if (!wall || !agent) return;
  const config::EquipmentRowC* rowC = wall->GetItem().GetConfigC();
  Hints().ShowHint(false, rowC ? rowC->GetColumn2() : 0, rowC ? rowC->GetColumn3() : 0);
  InteractTarget* target = nullptr;
  const settings::ToolAssetI* cfg = wall->GetConfig();
  const float blend = cfg ? cfg->AimBlendTime() : 0;
  // The blend is driven up while a target is usable and down otherwise, and the ready state needs
  // the full 1. A target lost at 0.6 therefore sends the aim back down without the ready state
  // being entered.
  if (wall->FindInteractTarget(target) && agent->HeldItemCanInteract()) {
    agent->SetAimBlend(true, 0, blend);
    if (agent->GetAimBlend() >= 1 && wall->GetReadyState()) wall->GetReadyState()->Enter();
  } else {
    agent->SetAimBlend(false, 0, blend);
  }
  if (battle::InputState::GetInstance().InteractRequest) Hints().ConfirmHint();
}

void WallReinforcementReadyState::OnUpdate() {
  SimpleActionState::OnUpdate();
  WallReinforcementController* wall = WallOf(*this);
  LocalCharacterAgent* agent = Owner();
  if (!wall || !agent) return;
  const config::EquipmentRowC* rowC = wall->GetItem().GetConfigC();
  Hints().ShowHint(true, rowC ? rowC->GetColumn2() : 0, rowC ? rowC->GetColumn3() : 0);
  InteractTarget* target = nullptr;
  // Searched before the interact request is read, so an operation begins on a target checked in
  // this same update.
  const bool usable = wall->FindInteractTarget(target) && agent->HeldItemCanInteract();
  if (!usable) {
    const settings::ToolAssetI* cfg = wall->GetConfig();
    agent->SetAimBlend(false, 0, cfg ? cfg->AimBlendTime() : 0);
    wall->EnterReadyState();
  }
  if (!battle::InputState::GetInstance().InteractRequest) return;
  // A request made in the update that lost the target still confirms the hint, but starts nothing
  // because usable is false.
  Hints().ConfirmHint();
  if (usable)
    if (auto* operate = dynamic_cast<WallReinforcementOperateState*>(wall->GetOperateState())) operate->Begin(target);
}

void WallReinforcementReadyState::Prepare() {
  if (battle::RequestSender* sender = Sender()) sender->SendActionStateVec(0, {0, 0});
}

void WallReinforcementEquipState::OnEnter(ActionState* previous) {
  EquipState::OnEnter(previous);
  found_ = nullptr;
  if (WallReinforcementController* wall = WallOf(*this)) battle::CommandCenter::SetActive(&wall->GetItem(), true);
}

void WallReinforcementEquipState::OnUpdate() {
  EquipState::OnUpdate();
  WallReinforcementController* wall = WallOf(*this);
  LocalCharacterAgent* agent = Owner();
  if (!wall || !agent) return;
  const bool found = wall->FindInteractTarget(found_);
  const settings::ToolAssetI* cfg = wall->GetConfig();
  // The aim already starts to blend during equipping. Unlike in the no-target state, finding a
  // target is enough here and HeldItemCanInteract is not asked.
  agent->SetAimBlend(found, 0, cfg ? cfg->AimBlendTime() : 0);
}

void WallReinforcementEquipState::OnEquipped() {
  WallReinforcementController* wall = WallOf(*this);
  if (!wall) return;
  InteractTarget* target = nullptr;
  // Searches again instead of relying on found_, whose value dates from the last update.
  const bool found = wall->FindInteractTarget(target);
  Hints().ConfirmHint();
  auto* operate = dynamic_cast<WallReinforcementOperateState*>(wall->GetOperateState());
  // With controller flag 0 set and a target found, the ready state is skipped and the operation
  // starts at once.
  if (GetControllerFlag(0) != 0 && found && operate) {
    operate->Begin(target);
    return;
  }
  wall->EnterReadyState();
}

}  // namespace kestrel::character
