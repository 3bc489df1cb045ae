/*
 * Offers to operate a placed device while another item is in hand, and runs that operation. On
 * each update UpdateStates looks up the tracked target, lets FindTarget test reach and free paths,
 * and switches the offer on the agent. Accepting it calls RequestRecall, which stores the target
 * id and enters the recall steps. The operate state then sets the shared device phase to 2 and to
 * 4 on completion, or back to 3 on cancel, while objective events can make it hand the item back
 * early.
 */
#include "character/items/TargetDeviceController.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/modes/ObjectiveController.h"
#include "battle/ports/Texts.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/InputState.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/items/PlacedToolBase.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "core/StateRegistry.h"
#include "engine/physics/Collider.h"
#include "settings/DeviceToolConfigs.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {

namespace {
const settings::DeviceToolConfig& DefaultConfig() {
  // One shared default for items without a config; it lives until the program ends, so references
  // to it stay valid.
  static const settings::DeviceToolConfig defaults;
  return defaults;
}

// An item without this row gets 1, which leaves the timing unscaled.
float SpeedFactor(const Equipment& item) { return item.GetConfigE() ? item.GetConfigE()->GetColumn2() : 1.0f; }
}  // namespace

TargetDeviceController::TargetDeviceController(LocalCharacterAgent& owner, Equipment& item)
    : DeployableToolController(owner, item) {}

TargetDeviceController::~TargetDeviceController() { Release(); }

const settings::DeviceToolConfig& TargetDeviceController::GetDeviceConfig() const {
  const settings::DeviceToolConfig* config = item_.GetDeviceToolConfig();
  return config ? *config : DefaultConfig();
}

std::string TargetDeviceController::GetDisplayText() const { return battle::Texts::Get(kTextId); }

void TargetDeviceController::Initialize() {
  DeployableToolController::Initialize();
  const settings::DeviceToolConfig& config = GetDeviceConfig();
  PreloadToolModels(kObjectKind, config.PrefabA, "", config.PrefabC);
  const config::EquipmentRow* row = item_.GetConfig();
  // Without an equipment row the operation id is 0. The callback keeps a pointer to this
  // controller, which also owns the operation.
  operation_ = std::make_unique<OfferedOperation>(row ? row->GetOperationId40() : 0, [this] { RequestRecall(); });
  tracker_.Follow();
}

void TargetDeviceController::Release() {
  tracker_.Unfollow();
  // The agent holds a raw pointer to an operation owned here, so it is withdrawn before the owner
  // is destroyed. The null test covers a release without a prior Initialize.
  if (owner_ && operation_) owner_->SetChannelRequest(operation_.get(), false);
  DeployableToolController::Release();
}

void TargetDeviceController::SetupStates() {
  if (!placeStart_) placeStart_ = AddState<TargetDeviceApproachState>(nullptr);
  // SetupTransitions dereferences recall_, so this slot has to be filled before it runs.
  if (!recall_) recall_ = CreateStateFromColumn<TargetDeviceOperateState>(kRecallColumn);
  DeployableToolController::SetupStates();
}

void TargetDeviceController::SetupTransitions() {
  DeployableToolController::SetupTransitions();
  // The cancel request is looked at on the state's update trigger, so a cancel takes effect while
  // the operation is still running.
  AddTransitionWhen(*recall_, abort_, TransitionTrigger::Updated,
                    [] { return battle::InputState::GetInstance().CancelRequested; });
  Forward(*abort_, GetDefaultState(), TransitionTrigger::Done);
}

IDeviceTarget* TargetDeviceController::TargetObject() const {
  // The object is looked up again on each call and no pointer is kept, so one that has left the
  // battle simply gives null.
  const std::optional<ecs::PackedId> id = tracker_.GetTargetId();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!id || !context) return nullptr;
  battle::IWorldObject* object = context->FindWorldObject(*id);
  if (!object) return nullptr;
  auto* target = dynamic_cast<IDeviceTarget*>(object);
  // A wrong class under a target's id is the level's fault; the device is simply not offered.
  if (!target) Log::Error("TargetDeviceController: the object " + std::to_string(id->value) + " is not a device target");
  return target;
}

void TargetDeviceController::UpdateStates() {
  DeployableToolController::UpdateStates();
  if (!owner_ || !operation_) return;
  // Starts as false, so the offer is withdrawn on each update unless the whole chain of tests
  // passes.
  bool on = false;
  if (IDeviceTarget* target = TargetObject()) {
    // The order saves work: FindTarget, with its physics queries, comes last and runs only when
    // the simple tests have passed. The first test leaves the offer off while this tool itself is
    // in hand.
    on = owner_->GetHeldController() != this && CanUseNow() && owner_->HeldItemCanUse() && FindTarget();
    if (on) {
      // The score is worked out before the operation is offered below, and only when it will be.
      if (const Character* c = owner_->GetCharacterRef()) ScoreLookTarget(*c, *operation_, target->GetTargetPoint());
    }
  }
  owner_->SetChannelRequest(operation_.get(), on);
}

bool TargetDeviceController::FindTarget() {
  if (battle::InputState::GetInstance().CancelRequested || !owner_ || !owner_->HeldItemCanInteract()) return false;
  // Only phase 3, a device that is placed and not being operated, can be offered.
  if (!tracker_.GetTarget() || GetDevicePhase() != 3) return false;
  IDeviceTarget* target = TargetObject();
  const Character* c = owner_->GetCharacterRef();
  if (!target || !c) return false;
  world::AnchorSet* model =
      PlaceAnchorModel(kObjectKind, target->GetAnchorPosition(), target->GetAnchorRotation());
  if (!model) return false;
  const settings::DeviceToolConfig& config = GetDeviceConfig();
  // The model's root is turned to the view rotation for this read, so the standing point depends
  // on where the character looks.
  const engine::Vector3 anchor = ReadAnchor(*model, config.AnchorIndex, c->GetViewRotation()).position;
  const engine::Transform& reach = target->GetReachTransform();
  if (!world::PhysicsQuery::IsTargetInReach(c->GetViewPoint(), c->GetAimDirection(), reach,
                                            engine::Bounds(config.ReachBounds.Center, config.ReachBounds.Size),
                                            std::nullopt, config.ReachDistanceSq, config.ReachLineDistanceSq,
                                            config.ReachEdgeAngle))
    return false;
  const engine::Vector3 position = c->GetPosition();
  // The limit is a square: a value of 4 allows 2 units, and a distance of 2.5 (6.25) is refused.
  if ((position - reach.position()).sqrMagnitude() > config.MaxTargetDistanceSq) return false;
  const float height = c->GetStateHeight().y;
  // The target's own collider would otherwise block the path tests that end at it. The result is
  // stored and not returned at once, because a return before the collider is switched on again
  // would leave it off.
  target->SetColliderEnabled(false);
  // All three must hold: a clear line to the anchor, a walkable way there, and a clear line from
  // the anchor to the target point. The first failure skips the rest.
  const bool free = world::PhysicsQuery::IsPathFree(position, anchor, height, 1.0f) &&
                    world::PhysicsQuery::CanWalkTo(position, anchor, height, 1.0f) &&
                    world::PhysicsQuery::IsPathFree(anchor, target->GetTargetPoint(), height, 1.0f);
  target->SetColliderEnabled(true);
  return free;
}

void TargetDeviceController::RequestRecall() {
  const std::optional<ecs::PackedId> id = tracker_.GetTargetId();
  // The character may have left the trigger since the offer was made, and then nothing starts.
  if (!id) return;
  // Stored before the recall state is entered, so that the state finds its target on entry.
  SetRecallTargetId(id);
  if (recallStart_) recallStart_->Enter();
}

void TargetDeviceController::OnTriggerEnter(const std::any& component) {
  DeployableToolController::OnTriggerEnter(component);
  tracker_.OnTriggerEnter(component);
}

void TargetDeviceController::OnTriggerExit(const std::any& component) {
  DeployableToolController::OnTriggerExit(component);
  tracker_.OnTriggerExit(component);
}

// The factor is fixed at 1, so the item's row speeds up or slows down placing but not operating.
engine::Vector2 TargetDeviceController::RecallActionTiming() const { return {GetDeviceConfig().OperationTime, 1.0f}; }

engine::Vector2 TargetDeviceController::PlaceActionTiming() const {
  return {GetDeviceConfig().PlaceTime, SpeedFactor(item_)};
}

// A place time of 5 with a fraction of 0.5 puts the mark at 2.5.
float TargetDeviceController::PlaceStanceMark() const { return GetPlaceTime() * GetDeviceConfig().PlaceMarkFraction; }

float TargetDeviceController::PlaceObjectMark() const { return GetDeviceConfig().ObjectMarkValue; }

// ---- states ----

void TargetDeviceApproachState::AfterPose() {
  DeployableToolPoseState::AfterPose();
  auto* tool = dynamic_cast<TargetDeviceController*>(GetController());
  // The trigger has to end up enabled, so the order of the two calls matters. Without a tool or a
  // tracked collider both are skipped.
  if (engine::Collider* trigger = tool ? tool->GetTracker().GetCollider() : nullptr) {
    trigger->SetEnabled(false);
    trigger->SetEnabled(true);
  }
}

namespace {
int& HandBackCount() {
  // One counter for all operate states; it lasts for the whole run and only goes up.
  static int count = 0;
  return count;
}
}  // namespace

int TargetDeviceOperateState::HandBacks() { return HandBackCount(); }

void TargetDeviceOperateState::HandBack() {
  ++HandBackCount();
  // The cancel handler is replaced by an empty one first, so a cancel caused by the switch below
  // cannot put phase 2 back to 3 over a phase set elsewhere.
  if (phaseTimer_ && phaseTimer_->IsRunning()) phaseTimer_->OnCancel({});
  if (LocalCharacterAgent* agent = Owner()) agent->SwitchToSlotEquipmentThen(1, {});
}

void TargetDeviceOperateState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  auto* tool = dynamic_cast<DeployableToolController*>(GetController());
  if (!tool) return;
  battle::CommandCenter::SetActive(&tool->GetItem(), true);
  const float t = tool->GetRecallTime();
  LocalCharacterAgent* agent = Owner();
  if (agent) agent->BeginActionProgress(&tool->GetItem());
  BattleTimer::Start(timer_, std::nullopt, t)
      ->OnProgress([agent](float p) {
        // Clamped because a long last frame can carry the progress past the end: 1.02 is shown as
        // 1.
        if (agent) agent->SetActionProgress(std::clamp(p, 0.0f, 1.0f));
      })
      ->OnComplete([this] { GetHandlers().Trigger(TransitionTrigger::Done); });
  // Set before the phase timer starts, because that timer's cancel handler acts only on phase 2.
  SetDevicePhase(2);
  // Runs for the same time as the first timer, so which one completes first depends on the order
  // in OnUpdate.
  BattleTimer::Start(phaseTimer_, std::nullopt, t)
      ->OnComplete([] {
        SendDeployPoseFlag(0);
        SetDevicePhase(4);
      })
      ->OnCancel([] {
        // A phase that has already moved on, such as 4 after completion, is not turned back.
        if (GetDevicePhase() == 2) SetDevicePhase(3);
      });
  battle::ObjectiveController& feedback = *battle::ObjectiveController::GetInstance();
  // Kept in a member because OnExit must pass the same handler to Remove. Phase 3 during the
  // operation means it was set back from outside, so the item is handed back.
  changed_ = [this] {
    if (GetDevicePhase() == 3) HandBack();
  };
  // Reacts to each transition whatever its two values are.
  serverChanged_ = [this](int32_t, int32_t) { HandBack(); };
  feedback.StateChanged.Add(changed_);
  feedback.StateTransition.Add(serverChanged_);
}

void TargetDeviceOperateState::OnUpdate() {
  ActionState::OnUpdate();
  // The phase timer first: at the very end the phase is 4 before the step is done and this state left.
  if (phaseTimer_) phaseTimer_->Update();
  if (timer_) timer_->Update();
}

void TargetDeviceOperateState::OnExit() {
  ActionState::OnExit();
  BattleTimer::Stop(timer_);
  if (LocalCharacterAgent* agent = Owner()) agent->EndActionProgress();
  // Asked first, since the exit can come when the objective controller no longer exists, and then
  // there is nothing to unsubscribe from.
  if (battle::ObjectiveController::Exists()) {
    battle::ObjectiveController& feedback = *battle::ObjectiveController::GetInstance();
    feedback.StateChanged.Remove(changed_);
    feedback.StateTransition.Remove(serverChanged_);
  }
  // Stopped after the handlers are removed: if its cancel sets the phase back to 3, changed_ no
  // longer listens and cannot start a hand-back during the exit.
  BattleTimer::Stop(phaseTimer_);
}

}  // namespace kestrel::character
