/*
 * Lets the player work on a nearby target with a board item, or on the same kind of target with
 * the item linked to it. Trigger events keep the list of nearby targets, and the states search it
 * each update through FindTarget and FindLinkedTarget to drive hints and button requests. An
 * operate state then moves the character into place, plays the action and arms a mark timer for
 * the effect. Completion and cancel both end in the controller's Finish, which switches equipment.
 * Targets are held as raw pointers throughout, so the order in which they are cleared and timers
 * are stopped matters.
 */
#include "character/items/BarricadeController.h"

#include <optional>

#include "battle/commands/CommandCenter.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/ports/Texts.h"
#include "battle/session/InputState.h"
#include "battle/systems/BattleHints.h"
#include "character/OperableTargets.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/UseBindings.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/operations/TimedOperation.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "settings/ToolAssets.h"
#include "world/queries/BodyQuery.h"

namespace kestrel::character {

namespace {
// Narrows the body in the linked tool's reach test, so it passes gaps that stop the board: a
// radius of 0.5 is swept as 0.3.
constexpr float kLinkedRadiusScale = 0.6f;
// The time in which height and pose return after a cancel, shared by both operate states.
constexpr float kRestoreTime = 0.2f;
// Added to the board target's look point only; the linked target's point is used unraised.
constexpr float kLookRaise = 0.75f;
constexpr uint8_t kBreakAction = 11;
constexpr int32_t kBoardCaption = 13011;
constexpr int32_t kBreakCaption = 13012;

battle::BattleHints& Hints() { return battle::BattleHints::GetInstance(); }
battle::InputState& Input() { return battle::InputState::GetInstance(); }

/// The body capsule of the agent: its controller's, else the agent's height and the controller default radius.
void CapsuleOf(const LocalCharacterAgent& agent, float& height, float& radius) {
  if (engine::Ref<engine::CharacterController> cc = agent.GetController()) {
    height = cc->height();
    radius = cc->radius();
    return;
  }
  height = agent.GetCapsuleHeight();
  radius = 0.5f;
}


// The search starts at the object itself and the nearest target up the parent chain wins. A null
// object, or a chain without a target, gives null.
OperableTarget* TargetIn(engine::GameObject* object) {
  if (!object) return nullptr;
  // A slot's child trigger stands for the slot above it.
  for (engine::GameObject* o = object; o; o = o->transform()->parent() ? o->transform()->parent()->gameObject().get() : nullptr)
    for (const engine::Ref<engine::Component>& c : o->GetComponents<engine::Component>())
      if (auto* t = dynamic_cast<OperableTarget*>(c.get())) return t;
  return nullptr;
}

// Trigger payloads may hold an object pointer, a Ref or a collider pointer. An empty payload or
// one of another type gives null, which OnTargetEnter ignores.
engine::GameObject* ObjectOf(const std::any& value) {
  if (const auto* p = std::any_cast<engine::GameObject*>(&value)) return *p;
  if (const auto* r = std::any_cast<engine::Ref<engine::GameObject>>(&value)) return r->get();
  if (const auto* c = std::any_cast<engine::Collider*>(&value)) return *c ? (*c)->gameObject().get() : nullptr;
  return nullptr;
}
}  // namespace

// Without an agent or a character this returns a default pose, so callers need no check of their
// own.
OperatorPose PoseOf(const LocalCharacterAgent* agent) {
  const Character* c = agent ? agent->GetCharacterRef() : nullptr;
  if (!c) return {};
  return {c->GetPosition(), c->GetViewEyePosition(), c->GetAimDirection()};
}

// Without a linked item the board side is still built, but linked_ and request_ stay empty, which
// is why the methods below test both before use.
BarricadeController::BarricadeController(LocalCharacterAgent& owner, Equipment& item)
    : OperableToolController(owner, item) {
  Equipment* linkedItem = GetItem().GetLinkedItem();
  if (!linkedItem) {
    Log::ErrorFormat("board item {0} has no linked item", item.GetEquipmentId());
    return;
  }
  linked_ = std::make_unique<BarricadeBreakerController>(owner, *linkedItem);
  const config::EquipmentRow* row = linkedItem->GetConfig();
  request_ = std::make_unique<OperateButtonRequest>(row ? row->GetOperationId40() : 0);
}

BarricadeController::~BarricadeController() = default;

const settings::ToolAssetC* BarricadeController::GetConfig() const { return item_.GetBoardToolConfig(); }

// Each slot is filled only while it is empty, so a second call creates no duplicate states. The
// base class runs last and finds these slots already taken.
void BarricadeController::SetupStates() {
  if (!GetDefaultState()) SetDefaultState(AddState<BarricadeStowedState>(nullptr));
  if (!GetPrimaryState()) SetPrimaryState(CreateStateFromColumn<BarricadeEquipState>(kEquipColumn));
  if (!GetStateSlotC()) SetStateSlotC(CreateStateFromColumn<BarricadeReadyState>(kReadyColumn));
  if (!GetOperateState()) SetOperateState(CreateStateFromColumn<BarricadeOperateState>(8));
  if (!GetDrawState()) SetDrawState(CreateStateFromColumn<BarricadeDrawState>(kDrawColumn));
  OperableToolController::SetupStates();
}

// The breaker belongs to this controller and is set up from here, after the board's own setup.
void BarricadeController::Setup() {
  OperableToolController::Setup();
  if (linked_) {
    linked_->Setup();
    linked_->PrepareStates();
  }
}

void BarricadeController::Release() {
  if (linked_) linked_->Release();
  // The agent was handed a raw pointer to request_, so the request is switched off before this
  // controller lets go.
  if (owner_ && request_) owner_->SetChannelRequest(request_.get(), false);
  OperableToolController::Release();
}

void BarricadeController::ResetFlags() {
  OperableToolController::ResetFlags();
  Hints().HideHint();
}

void BarricadeController::UpdateStates() {
  OperableToolController::UpdateStates();
  if (!owner_) return;
  const engine::Vector3 eye = PoseOf(owner_).eye;
  std::optional<engine::Vector3> point;
  if (target_) point = target_->GetLookPoint(eye) + engine::Vector3(0, kLookRaise, 0);
  if (ItemUseBinding* button = GetStateSlotB()) owner_->TestLookTarget(*button, point);
  // Cleared so that the board target's point is not tested for the linked button when there is no
  // linked target. An empty point is still passed on.
  point.reset();
  if (linkedTarget_) point = linkedTarget_->GetLookPoint(eye);
  if (request_) owner_->TestLookTarget(*request_, point);
}

void BarricadeController::OnTriggerEnter(const std::any& component) {
  OperableToolController::OnTriggerEnter(component);
  OnTargetEnter(ObjectOf(component));
}

void BarricadeController::OnTriggerExit(const std::any& component) {
  OperableToolController::OnTriggerExit(component);
  OnTargetExit(ObjectOf(component));
}

// Entries are keyed by object, not by target. The same object entering twice is listed once, but
// two triggers under one target make two entries, so leaving one of them keeps the target
// available.
void BarricadeController::OnTargetEnter(engine::GameObject* object) {
  for (const auto& [o, t] : nearby_)
    if (o == object) return;
  if (OperableTarget* target = TargetIn(object)) nearby_.emplace_back(object, target);
}

// Only the list changes here; target_ and linkedTarget_ keep their values until the next search or
// clear.
void BarricadeController::OnTargetExit(engine::GameObject* object) {
  std::erase_if(nearby_, [object](const auto& e) { return e.first == object; });
}

int32_t BarricadeController::GetOperationId() const {
  return item_.GetConfig() ? item_.GetConfig()->GetOperationId36() : 0;
}

// Returns the first nearby target, in order of entry, that accepts the operator and can be
// reached, which need not be the closest. `linked` chooses which of the target's two acceptance
// tests is asked, and `setHints` lets a refusal leave the out-of-reach hint pending.
OperableTarget* BarricadeController::Search(float radiusScale, bool linked, bool setHints) {
  if (!owner_) return nullptr;
  const OperatorPose pose = PoseOf(owner_);
  float height = 0, radius = 0;
  CapsuleOf(*owner_, height, radius);
  for (const auto& [object, target] : nearby_) {
    // The side is taken from the eye once per target, so the acceptance test and the operate
    // position below agree on it.
    const bool side = target->GetSide(pose.eye);
    int32_t code = 0;
    const bool accepts = linked ? target->CanOperateLinked(side, pose.position, pose.eye, pose.aim, code)
                                : target->CanOperate(side, pose.position, pose.eye, pose.aim, code);
    if (!accepts) {
      if (code == OperableTarget::kRefuseWithHint) {
        if (setHints) Hints().SetPendingHint(kOutOfReachHint);
      } else if (code != OperableTarget::kRefuseSilently) {
        // An unknown code is the target's fault: say so and pass over it quietly.
        Log::ErrorFormat("operable target {0} refused with unknown code {1}", target->GetTargetId(), code);
      }
      continue;
    }
    // The body capsule is swept from the character to the operate position. A hit rejects this
    // target only, and the loop goes on to the next.
    if (world::BodyQuery::CapsuleCastBody(pose.position, target->GetOperatePosition(side), height,
                                          radius * radiusScale)) {
      if (setHints) Hints().SetPendingHint(kOutOfReachHint);
      continue;
    }
    return target;
  }
  return nullptr;
}

// Refreshes target_ and the pending hint together, so callers can rely on both after each call.
bool BarricadeController::FindTarget() {
  Hints().SetPendingHint(0);
  target_ = Search(1.0f, false, true);
  if (target_) {
    // A target earlier in the list may have left the out-of-reach hint before this one was
    // accepted, so it is cleared again.
    Hints().SetPendingHint(0);
    return true;
  }
  // The general hint fills in only when no refusal has set the more specific one.
  if (Hints().GetPendingHint() == 0) Hints().SetPendingHint(kNoTargetHint);
  return false;
}

void BarricadeController::FindLinkedTarget() {
  if (!linked_ || !linked_->CanUseNow()) {
    SetLinkedTarget(nullptr);
    return;
  }
  // Hints are off for this search, so it does not overwrite what FindTarget has just left pending.
  SetLinkedTarget(Search(kLinkedRadiusScale, true, false));
}

// The button request and the pointer change together, so the button is not offered without a
// target behind it.
void BarricadeController::SetLinkedTarget(OperableTarget* target) {
  if (owner_ && request_) owner_->SetChannelRequest(request_.get(), target != nullptr);
  linkedTarget_ = target;
}

// Acts on the target of the latest search, so the states call FindLinkedTarget first in the same
// update.
void BarricadeController::PollOperateButton() {
  if (!linkedTarget_ || !linked_ || !Input().ItemActionPressed) return;
  linked_->StartOperate(linkedTarget_);
}

// Kinds 1 and 3 take the B timings and action 17, kinds 0 and 2 the A timings and action 10. The
// effect splits differently: 0 and 1 use EffectId1, 2 and 3 use EffectId2. Kind 2 therefore gives
// action 10, ActionTimeA and EffectId2. Without a config the times and the effect are 0, but the
// call still succeeds; another kind returns false and leaves `out` as it was.
bool BarricadeController::GetKindPlay(int32_t kind, KindPlay& out) const {
  const settings::ToolAssetC* cfg = GetConfig();
  if (kind < 0 || kind > 3) {
    Log::ErrorFormat("operable target kind {0} is not a board kind", kind);
    return false;
  }
  const bool sideB = kind == 1 || kind == 3;
  out.mode = kind;
  out.action = sideB ? 17 : 10;
  out.time = cfg ? (sideB ? cfg->ActionTimeB : cfg->ActionTimeA) : 0;
  out.mark = cfg ? (sideB ? cfg->MarkFactorB : cfg->MarkFactorA) : 0;
  out.effect = cfg ? (kind < 2 ? cfg->EffectId1 : cfg->EffectId2) : 0;
  return true;
}

// The item is made inactive even without an agent; the switch and the report need one.
void BarricadeController::Finish(int32_t mode) {
  battle::CommandCenter::SetActive(&item_, false);
  if (!owner_) return;
  owner_->SwitchToSlotEquipment(mode, {});
  owner_->QueueStateReport(1);
}

// ---- states ----

namespace {
// Gives null for a state that runs under another controller, so the states check the result before
// using it.
BarricadeController* BoardOf(const ActionState& s) { return dynamic_cast<BarricadeController*>(s.GetController()); }
}  // namespace

void BarricadeStowedState::OnEnter(ActionState* previous) {
  OperableToolStowedState::OnEnter(previous);
  if (BarricadeController* b = BoardOf(*this)) b->ClearTarget();
}

void BarricadeStowedState::OnUpdate() {
  OperableToolStowedState::OnUpdate();
  BarricadeController* b = BoardOf(*this);
  LocalCharacterAgent* agent = Owner();
  if (!b || !agent) return;
  // FindTarget stands first in the chain so that target and hint are refreshed even while the item
  // cannot be used.
  const bool found = b->FindTarget() && b->CanUseNow() && agent->ActiveStateAllowsUse();
  // Listeners hear changes only, not one message per frame.
  if (found != shown_) {
    shown_ = found;
    EventMessenger::Broadcast<bool>(kBoardTargetShownEvent, found);
  }
  if (ItemUseBinding* button = b->GetStateSlotB()) agent->SetChannelRequest(button, found);
  b->FindLinkedTarget();
  // While the board is stowed another item may be in hand, and that item has a say too. The target
  // found just above is dropped again before the button is polled, so a press cannot start the
  // linked tool against it.
  if (b->GetLinkedTarget() &&
      !(b->GetLinkedController() && b->GetLinkedController()->CanUseNow() && agent->HeldItemAllowsUse()))
    b->SetLinkedTarget(nullptr);
  b->PollOperateButton();
}

void BarricadeStowedState::OnExit() {
  OperableToolStowedState::OnExit();
  // Takes back a shown target, since this state's updates no longer run to report the change.
  if (shown_) EventMessenger::Broadcast<bool>(kBoardTargetShownEvent, false);
  shown_ = false;
  BarricadeController* b = BoardOf(*this);
  if (b && Owner())
    if (ItemUseBinding* button = b->GetStateSlotB()) Owner()->SetChannelRequest(button, false);
}

void BarricadeReadyState::OnEnter(ActionState* previous) {
  SimpleActionState::OnEnter(previous);
  if (LocalCharacterAgent* agent = Owner()) agent->SwitchToSlotEquipmentThen(1, {});
}

void BarricadeReadyState::OnUpdate() {
  SimpleActionState::OnUpdate();
  BarricadeController* b = BoardOf(*this);
  if (!b) return;
  const bool found = b->FindTarget();
  const config::EquipmentRowC* rowC = b->GetItem().GetConfigC();
  // The hint is refreshed on every update with the result of the search; a missing row only turns
  // the two column values into 0.
  Hints().ShowHint(found, rowC ? rowC->GetColumn2() : 0, rowC ? rowC->GetColumn3() : 0);
  b->FindLinkedTarget();
  b->PollOperateButton();
}

void BarricadeEquipState::OnEnter(ActionState* previous) {
  EquipState::OnEnter(previous);
  if (BarricadeController* b = BoardOf(*this)) {
    SetItemMode(b->GetItem(), 3);
    battle::CommandCenter::SetActive(&b->GetItem(), true);
  }
}

void BarricadeEquipState::OnUpdate() {
  EquipState::OnUpdate();
  BarricadeController* b = BoardOf(*this);
  LocalCharacterAgent* agent = Owner();
  if (!b || !agent) return;
  const bool found = b->FindTarget();
  b->FindLinkedTarget();
  b->PollOperateButton();
  const settings::ToolAssetC* cfg = b->GetConfig();
  // The blend follows the search result and has its own time for each direction; without a config
  // that time is 0.
  agent->SetAimBlend(found, 0, cfg ? (found ? cfg->AimTimeOn : cfg->AimTimeOff) : 0);
}

// Goes straight to work when controller flag 0 is set and the latest search left a target.
// Otherwise the hint is confirmed and the board waits in its ready state.
void BarricadeEquipState::OnEquipped() {
  BarricadeController* b = BoardOf(*this);
  if (!b) return;
  if (GetControllerFlag(0) != 0 && b->GetTarget()) {
    if (ActionState* operate = b->GetOperateState()) operate->Enter();
    return;
  }
  Hints().ConfirmHint();
  b->EnterReadyState();
}

void BarricadeDrawState::OnEnter(ActionState* previous) {
  DrawState::OnEnter(previous);
  if (BarricadeController* b = BoardOf(*this)) b->ClearTarget();
}

// Only the linked tool is served while drawing; the board's own target was cleared on entry and is
// not searched for here.
void BarricadeDrawState::OnUpdate() {
  DrawState::OnUpdate();
  if (BarricadeController* b = BoardOf(*this)) {
    b->FindLinkedTarget();
    b->PollOperateButton();
  }
}

// The timer's callback holds a raw target pointer, so it must not outlive this state.
BarricadeOperateState::~BarricadeOperateState() { BattleTimer::Stop(markTimer_); }

std::string BarricadeOperateState::GetCaption() { return battle::Texts::Get(kBoardCaption); }

// Looks for the target afresh and starts work only if one is found at stage 0 with a valid kind.
// The character is then blended to the operate position, the item and the target are told, and the
// mark timer is armed.
void BarricadeOperateState::OnEnter(ActionState* previous) {
  BarricadeController* b = Board();
  LocalCharacterAgent* agent = Owner();
  Character* c = agent ? agent->GetCharacterRef() : nullptr;
  // The state object is reused, so whatever the previous operation left is cleared before the
  // search.
  cancelled_ = false;
  target_ = nullptr;
  play_ = {};
  if (b && c) {
    // Drops the linked target through the setter, which also turns its button off for the
    // operation.
    b->SetLinkedTarget(nullptr);
    Hints().HideHint();
    if (b->FindTarget() && b->GetTarget()->GetStageValue() == 0 &&
        b->GetKindPlay(b->GetTarget()->GetTargetKind(), play_))
      target_ = b->GetTarget();
  }
  if (!target_) {
    // Nothing to work on: the use state still runs its entry, then the cancel path leaves it.
    OperableToolUseState::OnEnter(previous);
    Cancel();
    return;
  }
  const OperatorPose pose = PoseOf(agent);
  // Fixed once for the whole operation: the character moves from here on, and the completed stage
  // must match the side the work began on.
  side_ = target_->GetSide(pose.eye);
  const engine::Vector3 position = target_->GetOperatePosition(side_);
  const engine::Quaternion rotation = target_->GetOperateRotation(side_);
  const settings::ToolAssetC* cfg = b->GetConfig();
  const float approach = cfg ? cfg->ApproachTime : 0;
  const float actionTime = play_.time;
  // Once the approach time has passed, a second blend to the same position runs for the action's
  // time. The lambda copies its values because OnExit may have cleared this state's target by
  // then.
  agent->GetPresenter().StartTimer(approach).OnComplete([agent, position, actionTime] {
    if (CharacterCommander* cmd = agent->GetCommander()) cmd->BlendPositionTo(position, actionTime);
  });
  if (CharacterCommander* cmd = agent->GetCommander()) {
    cmd->BlendPositionTo(position, approach);
    cmd->BlendRotationTo(rotation, approach);
    cmd->BlendLookRotationTo(rotation, approach);
    cmd->BlendAimRotationToB(approach, 0, 0, 0, 1);
  }
  SetItemMode(b->GetItem(), play_.mode);
  battle::CommandCenter::PlayActionWith(c, play_.action, play_.time, 1.0f);
  battle::CommandCenter::SetActive(&b->GetItem(), true);
  target_->OnStarted(side_);
  // Read after OnStarted, so a stage change made by the start itself is not taken in OnUpdate for
  // one from elsewhere.
  stage_ = target_->GetStageValue();
  agent->SignalMoveStatePrimary(true);
  agent->QueueIntPairReport(static_cast<int32_t>(target_->GetTargetId()), 1);
  OperableTarget* target = target_;
  const bool side = side_;
  const int32_t effect = play_.effect;
  // The effect plays part of the way through the action: a mark factor of 0.5 and a time of 4 give
  // 2. Target, side and effect are copied for the callback, independent of the fields that OnExit
  // resets.
  BattleTimer::Start(markTimer_, std::nullopt, play_.mark * play_.time)->OnComplete([target, side, rotation, effect] {
    battle::EffectSpawner::PlayConfiguredEffect(effect, target->GetEffectPosition(side),
                                                OperateEffectRotation(rotation));
  });
  // The base entry comes last, when target, side and timings are already filled in.
  OperableToolUseState::OnEnter(previous);
}

namespace {
// One tally shared by all operate states for the life of the program. It counts completed uses,
// and those stopped by the target's condition rather than by the player.
BarricadeOperateState::Tally& Builds() {
  static BarricadeOperateState::Tally tally;
  return tally;
}
}  // namespace

const BarricadeOperateState::Tally& BarricadeOperateState::GetTally() { return Builds(); }

void BarricadeOperateState::OnUpdate() {
  if (cancelled_ || !target_) return;
  // The use goes on only while no cancel is requested, the target is not busy and its stage is
  // still the one recorded on entry.
  if (!Input().CancelRequested && !target_->IsBusy() && target_->GetStageValue() == stage_) {
    // The mark timer is advanced before the base update, which can end the use and with it the
    // timer.
    if (markTimer_) markTimer_->Update();
    OperableToolUseState::OnUpdate();
    return;
  }
  // Only the player's own cancel is reported to the target. When the target became busy or changed
  // stage, it is merely counted.
  if (Input().CancelRequested) {
    target_->OnCancelled();
  } else {
    ++Builds().stopped;
  }
  Cancel();
}

void BarricadeOperateState::Cancel() {
  // Set first, so that a later OnUpdate returns at once instead of cancelling twice.
  cancelled_ = true;
  BarricadeController* b = Board();
  if (!b) return;
  b->EnterIdleState();
  if (LocalCharacterAgent* agent = Owner()) {
    agent->ApplyStateHeight(kRestoreTime);
    agent->StartPoseBlend(kRestoreTime);
  }
  b->Finish(1);
}

void BarricadeOperateState::OnUseComplete() {
  ++Builds().completed;
  if (auto* stage = target_ ? target_->GetStageTarget() : nullptr)
    battle::CommandCenter::SetStageA(stage, side_ ? 1 : 2);
  if (BarricadeController* b = Board()) b->Finish(1);
}

void BarricadeOperateState::OnExit() {
  OperableToolUseState::OnExit();
  if (LocalCharacterAgent* agent = Owner()) agent->StopPoseWork();
  // Leaving before the mark means its effect does not play.
  BattleTimer::Stop(markTimer_);
  target_ = nullptr;
}

// ---- the breaker ----

const settings::ToolAssetG* BarricadeBreakerController::GetConfig() const { return item_.GetBarricadeConfig(); }

void BarricadeBreakerController::SetupStates() {
  if (!GetOperateState()) SetOperateState(CreateStateFromColumn<BarricadeBreakerOperateState>(10));
  if (!GetDefaultState()) SetDefaultState(AddState<ItemStowedState>(nullptr));
  OperableToolController::SetupStates();
}

// The target is stored before anything else because the operate state reads it back through
// GetTarget once the switch enters it.
void BarricadeBreakerController::StartOperate(OperableTarget* target) {
  target_ = target;
  ActionState* operate = GetOperateState();
  if (!owner_ || !operate) return;
  owner_->SetLeanState(1);
  auto enter = [operate] { operate->Enter(); };
  owner_->BeginSwitch(enter, operate, owner_->GetActivePair(&item_).Second, 1, [this] { PollSwitchCancel(); });
}

// Handed to BeginSwitch. A cancel goes to whichever controller is active, since the breaker's
// operate state may not be running yet.
void BarricadeBreakerController::PollSwitchCancel() {
  if (!owner_ || !Input().CancelRequested) return;
  if (EquipmentController* active = owner_->GetActiveEquipmentController()) active->HandleInputPhase(11);
}

// A second way into the operate state, next to the switch's callback. The check of the current
// state prevents entering it twice, and without a stored target an equip starts nothing.
void BarricadeBreakerController::OnEquipApplied() {
  ActionState* operate = GetOperateState();
  if (target_ && operate && GetStateMachine().GetCurrent() != operate) operate->Enter();
}

void BarricadeBreakerController::Finish() {
  target_ = nullptr;  // the operation is over: a later equip does not start it again
  if (!owner_) return;
  owner_->SwitchToSlotEquipment(1, {});
  owner_->QueueStateReport(1);
}

BarricadeBreakerOperateState::~BarricadeBreakerOperateState() { BattleTimer::Stop(markTimer_); }

float BarricadeBreakerOperateState::GetUseDuration() {
  const settings::ToolAssetG* cfg = Breaker() ? Breaker()->GetConfig() : nullptr;
  return cfg ? cfg->OperationTime() : 0;
}

std::string BarricadeBreakerOperateState::GetCaption() { return battle::Texts::Get(kBreakCaption); }

void BarricadeBreakerOperateState::OnEnter(ActionState* previous) {
  // The base entry runs first here, so the use has already begun when a missing character or
  // target cuts the rest short.
  OperableToolUseState::OnEnter(previous);
  BarricadeBreakerController* breaker = Breaker();
  LocalCharacterAgent* agent = Owner();
  Character* c = agent ? agent->GetCharacterRef() : nullptr;
  OperableTarget* target = breaker ? breaker->GetTarget() : nullptr;
  if (!c || !target) return;
  const settings::ToolAssetG* cfg = breaker->GetConfig();
  const float time = cfg ? cfg->OperationTime() : 0;
  const float approach = cfg ? cfg->ApproachTime() : 0;
  agent->SignalMoveStateIfIdle();
  battle::CommandCenter::PlayActionWith(c, kBreakAction, time, 1.0f);
  battle::CommandCenter::SetActive(&breaker->GetItem(), true);
  target->OnLinkedStarted();
  agent->SignalMoveStatePrimary(true);
  const bool side = target->GetSide(c->GetViewEyePosition());
  const engine::Quaternion rotation = target->GetOperateRotation(side);
  if (CharacterCommander* cmd = agent->GetCommander()) {
    cmd->BlendPositionToB(target->GetOperatePosition(side), approach);
    cmd->BlendRotationToB(rotation, approach);
    cmd->BlendLookRotationTo(rotation, approach);
    cmd->BlendAimRotationTo(approach, 0, 0, 0, 1);
  }
  agent->QueueIntPairReport(static_cast<int32_t>(target->GetTargetId()), 2);
  const int32_t effect = cfg ? cfg->EffectId() : 0;
  // The target is completed at the mark, not at the end of the use: with an operation time of 4
  // and a mark factor of 0.5, OnLinkedCompleted comes after 2 and the remaining time plays out. A
  // missing config gives a mark time of 0.
  BattleTimer::Start(markTimer_, std::nullopt, (cfg ? cfg->MarkFactor() : 0) * time)
      ->OnProgress([agent](float t) { agent->SetActionProgress(t); })
      ->OnComplete([agent, target, side, rotation, effect] {
        target->OnLinkedCompleted();
        battle::EffectSpawner::PlayConfiguredEffect(effect, target->GetEffectPosition(side),
                                                OperateEffectRotation(rotation));
        agent->EndActionProgress();
      });
}

void BarricadeBreakerOperateState::OnUpdate() {
  OperableToolUseState::OnUpdate();
  // The use ended this frame: the mark is not for this operation any more.
  if (!IsUseRunning()) return;
  if (markTimer_) markTimer_->Update();
  if (Input().CancelRequested) Cancel();
}

void BarricadeBreakerOperateState::Cancel() {
  BarricadeBreakerController* breaker = Breaker();
  if (!breaker) return;
  // The target has to be told before Finish, which clears the controller's pointer to it.
  if (OperableTarget* target = breaker->GetTarget()) target->OnLinkedCancelled();
  breaker->EnterIdleState();
  if (LocalCharacterAgent* agent = Owner()) {
    agent->ApplyStateHeight(kRestoreTime);
    agent->StartPoseBlend(kRestoreTime);
  }
  breaker->Finish();
}

void BarricadeBreakerOperateState::OnUseComplete() {
  // The target already heard of its completion from the mark timer, so only the switch back is
  // left to do.
  if (BarricadeBreakerController* breaker = Breaker()) breaker->Finish();
}

void BarricadeBreakerOperateState::OnExit() {
  OperableToolUseState::OnExit();
  BattleTimer::Stop(markTimer_);
  // The breaker's item is made inactive on exit, which covers completion and cancel alike; the
  // board does this in its Finish instead.
  if (BarricadeBreakerController* breaker = Breaker()) battle::CommandCenter::SetActive(&breaker->GetItem(), false);
}

}  // namespace kestrel::character
