// The local agent's movement part: the movement states it makes once, the
// frame order around them (input step, agent tick, gravity, controllers,
// machine, window module), walking, the look drivers, the space tests and
// the entry points battle messages and item code call.

#include <algorithm>
#include <cmath>

#include "battle/buffs/StatusBoard.h"
#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/ports/Hints.h"
#include "battle/ports/Texts.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "character/core/ActionState.h"
#include "character/core/BattleTimer.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalAgentFrameHooks.h"
#include "character/local_agent/LocalAgentShared.h"
#include "character/core/AgentStates.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/DownedTally.h"
#include "character/movement/MovementStates.h"
#include "character/operations/AgentOperation.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "world/queries/BodyQuery.h"

namespace kestrel::character {

namespace {
using local_agent_detail::HeldStateOf;
using local_agent_detail::Values;
/// The character attribute that stops sprinting while not 0.
constexpr int32_t kSprintBlockAttribute = 41;
}  // namespace

void LocalCharacterAgent::OnReady() {
  CharacterAgent::OnReady();
  if (Character* c = GetCharacterRef(); c && !positionSubscribed_) {
    c->PositionChanged.Add(battle::ContextEvent<>::HandlerType::Bind<&LocalCharacterAgent::OnCharacterPositionChanged>(*this));
    c->MotionStateChanged.Add(
        battle::ContextEvent<int32_t>::HandlerType::Bind<&LocalCharacterAgent::OnMotionStateChanged>(*this));
    positionSubscribed_ = true;
  }
  ResetPoseBaseline();
  CreateMovementStates();
  ApplyCapsuleShape();
  CacheSlotControllers();
  SubscribeChargeNotices();
  if (const auto& hook = LocalAgentFrameHooks::Ready()) hook(*this);
}

void LocalCharacterAgent::UnsubscribeCharacter() {
  Character* c = GetCharacterRef();
  if (!c || !positionSubscribed_) return;
  c->PositionChanged.Remove(battle::ContextEvent<>::HandlerType::Bind<&LocalCharacterAgent::OnCharacterPositionChanged>(*this));
  c->MotionStateChanged.Remove(
      battle::ContextEvent<int32_t>::HandlerType::Bind<&LocalCharacterAgent::OnMotionStateChanged>(*this));
  positionSubscribed_ = false;
}

void LocalCharacterAgent::CreateMovementStates() {
  if (movement_) return;
  movement_ = std::make_unique<MovementStates>(*this);
  lookLimits_ = Values().LookLimits;
  movement_->stand.Enter(true);
}

void LocalCharacterAgent::ReleaseMovementStates() {
  if (!movement_) return;
  BattleTimer::Stop(movement_->machine.timer);
}

MovementState* LocalCharacterAgent::GetCurrentMovementState() const {
  return movement_ ? movement_->machine.GetCurrent() : nullptr;
}

const IMovementState* LocalCharacterAgent::GetMovementState() const {
  if (movementState_) return movementState_;
  return GetCurrentMovementState();
}

void LocalCharacterAgent::UpdateMovementStates() {
  if (!movement_ || !GetCharacterRef()) return;
  if (MovementState* s = GetCurrentMovementState()) s->OnAgentTick();
  GravityStep();
  // The held item reads this frame's input; the item in use may continue its switch; then every state machine runs.
  if (held_) held_->ProcessInput();
  if (EquipmentController* inUse = GetActiveEquipmentController()) inUse->UpdatePendingSwitch();
  for (size_t i = 0; i < controllers_.size(); ++i) controllers_[i].second->UpdateStates();
  movement_->machine.Update();
  movement_->windowDetector.Update();
}

// ---- input ----

LocalCharacterAgent::QuietWalkTally LocalCharacterAgent::quietWalkTally_;

void LocalCharacterAgent::ProcessActionInput() {
  battle::InputState& in = battle::InputState::GetInstance();
  const auto current = [this] { return GetCurrentMovementState(); };
  if (!current() || !GetCharacterRef()) {
    channels_.Update();
    return;
  }
  walking_ = in.MoveMode == 1;
  if (in.MoveMode == 4) {
    const MovementState* before = current();
    current()->OnAltSprintInput();
    ++quietWalkTally_.frames;
    if (current() != before) ++quietWalkTally_.stateChanges;
  } else if (in.MoveMode == 3)
    current()->OnSprintInput();
  else if (GetMotionState() == 2)
    current()->RequestStand(true);

  const int32_t m = GetMotionState();
  if (motion::IsProneGroup(m)) {
    if (in.StandRequest)
      RequestStand();
    else if (in.CrouchRequest)
      RequestCrouch();
  } else if (motion::IsStandingGroup(m)) {
    if (in.CrouchRequest)
      RequestCrouch();
    else if (in.ProneRequest)
      RequestProne();
  } else if (motion::IsCrouchGroup(m)) {
    if (in.StandRequest)
      RequestStand();
    else if (in.ProneRequest)
      RequestProne();
  }
  in.StandRequest = in.CrouchRequest = in.ProneRequest = false;
  ReadLeanKeys();

  if (in.FlipRequest && current() == &movement_->rappel) {
    int32_t tip = 0;
    if (movement_->rappel.CanFlip(tip))
      current()->RequestRappelFlip();
    else if (tip)
      ShowTip(tip);
  }
  in.FlipRequest = false;

  ReadClimbInput();
  in.JumpPress = false;
  ReadSlotKeys();
  channels_.Update();
  SetLastMoveMode(in.MoveMode);
}

// ---- gravity and walking ----

bool LocalCharacterAgent::IsGrounded() const {
  if (auto controller = GetController()) return controller->isGrounded();
  return grounded_;
}

void LocalCharacterAgent::GravityStep() {
  // With a controller the ground moves tell the state themselves.
  if (GetController()) return;
  const bool grounded = IsGrounded();
  if (grounded == wasGrounded_) return;
  wasGrounded_ = grounded;
  if (MovementState* s = GetCurrentMovementState()) grounded ? s->OnLanded() : s->OnLeftGround();
}

void LocalCharacterAgent::UpdateRopeMovement() {
  if (world_.traversal && world_.traversal->GetPlanarWorld()) {
    PlanarTraversalMove();
    return;
  }
  Character* c = GetCharacterRef();
  const MovementState* s = GetCurrentMovementState();
  CharacterCommander* commander = GetCommander();
  if (!c || !s || !commander || IsHeldItemBusy()) return;
  const float input = battle::InputState::GetInstance().Move.y;
  const float step = input * s->GetMoveSpeed() * engine::Time::deltaTime();
  if (step == 0) return;
  engine::Vector3 next = c->GetPosition() + engine::Vector3{0, step, 0};
  const bool onRope = !c->GetRopeObject() || (next.y <= std::max(c->GetRopeEndA().y, c->GetRopeEndB().y) &&
                                              next.y >= std::min(c->GetRopeEndA().y, c->GetRopeEndB().y));
  if (onRope) {
    commander->SetPositionTarget(next);
    return;
  }
  SignalMoveStatePrimary(true);
  commander->SetPositionTarget(GetViewPointRef() - engine::Vector3{0, Values().StandingHeightOffset, 0});
  commander->SetRotationTarget(c->GetRotation());
  commander->SetLookRotationTarget(c->GetRotation());
  lookLimits_ = Values().LookLimits;
}

// ---- space ----

float LocalCharacterAgent::BodyRadius() const {
  if (auto controller = GetController()) return controller->radius();
  return Values().ColliderRadius;
}

bool LocalCharacterAgent::CapsuleFree(const engine::Vector3& a, const engine::Vector3& b) const {
  // The world's stance capsule: a little thinner than the body, triggers ignored.
  return world::BodyQuery::IsCapsuleFree(Values().CharacterLayers, a, b, BodyRadius());
}

bool LocalCharacterAgent::IsStandUpFree() const { return !IsHeldItemBusy() && IsStandSpaceFree(); }

bool LocalCharacterAgent::IsCrouchFree() const { return !IsHeldItemBusy() && IsCrouchSpaceFree(); }

bool LocalCharacterAgent::IsStandSpaceFree() const {
  return world::BodyQuery::HasStandingRoom(GetPosition(), Values().CharacterLayers, BodyRadius());
}

bool LocalCharacterAgent::IsCrouchSpaceFree() const {
  return world::BodyQuery::HasCrouchingRoom(GetPosition(), Values().CharacterLayers, BodyRadius());
}

namespace {
engine::Vector3 Facing(const Character* c) {
  return c ? c->GetRotation() * engine::Vector3::forward() : engine::Vector3::forward();
}
}  // namespace

bool LocalCharacterAgent::IsProneSpaceFree() const {
  const float r = BodyRadius();
  const engine::Vector3 start = GetPosition() + engine::Vector3{0, r, 0};
  const float length = std::max(0.0f, Values().ProneBodyLength - 2 * r);
  return CapsuleFree(start, start - Facing(GetCharacterRef()) * length);
}

bool LocalCharacterAgent::IsProneAheadSpaceFree() const {
  const float r = BodyRadius();
  const engine::Vector3 start = GetPosition() + engine::Vector3{0, r, 0};
  const float length = std::max(0.0f, Values().ProneBodyLength - 2 * r);
  return CapsuleFree(start, start + Facing(GetCharacterRef()) * length);
}

void LocalCharacterAgent::ShowStandBlockedTip() { ShowTip(settings::BattleSettings::GetInstance().HintTextIds.StandNotHere); }

void LocalCharacterAgent::ShowTip(int32_t textId, const std::vector<std::string>& args) {
  lastTip_ = textId;
  battle::Hints::Show(textId, battle::Hints::kRowDuration, true, args);
}

// ---- stance requests ----

void LocalCharacterAgent::RequestStand() {
  MovementState* s = GetCurrentMovementState();
  if (!s || IsHeldItemBusy()) return;
  if (IsStandUpFree())
    s->RequestStand(true);
  else
    ShowStandBlockedTip();
}

void LocalCharacterAgent::RequestCrouch() {
  MovementState* s = GetCurrentMovementState();
  if (!s || !HeldAllowsCrouch()) return;
  if (IsCrouchFree())
    s->RequestCrouch(true);
  else
    ShowTip(Values().CrouchBlockedTip);
}

void LocalCharacterAgent::RequestProne() {
  MovementState* s = GetCurrentMovementState();
  if (!s || IsHeldItemBusy()) return;
  const settings::BattleSettings& settings = settings::BattleSettings::GetInstance();
  if (!HeldItemAllowsProne()) {
    const Equipment* item = held_ ? &held_->GetItem() : nullptr;
    const config::EquipmentRow* row = item ? item->GetConfig() : nullptr;
    ShowTip(settings.HintTextIds.ProneWithItem, {row ? battle::Texts::Get(row->GetNameTextId()) : std::string()});
  } else if (IsProneSpaceFree()) {
    s->RequestProne(4);
  } else if (IsProneAheadSpaceFree()) {
    s->RequestProne(5);
  } else {
    ShowTip(settings.HintTextIds.ProneNotHere);
  }
}

// ---- held item ----

bool LocalCharacterAgent::HeldItemAllowsProne() const {
  const ActionState* s = HeldStateOf(held_);
  return !s || s->GetRule8();
}

bool LocalCharacterAgent::HeldItemAllowsSprint() const {
  const ActionState* s = HeldStateOf(held_);
  return !s || s->GetRule7();
}

bool LocalCharacterAgent::HeldItemAllowsFlip() const {
  const ActionState* s = HeldStateOf(held_);
  return !s || s->GetRule9();
}

bool LocalCharacterAgent::EvaluateCanSprint() {
  const Character* c = GetCharacterRef();
  const bool attribute = c && c->GetAttributes().GetValue(kSprintBlockAttribute, 0) == 0;
  controlFlags_.canSprint = HeldItemAllowsSprint() && attribute && !sprintBlocked_;
  return controlFlags_.canSprint;
}

// ---- entry points ----

void LocalCharacterAgent::SignalMoveStatePrimary(bool report) {
  if (MovementState* s = GetCurrentMovementState()) s->RequestStand(report);
}
void LocalCharacterAgent::SignalMoveStateSecondary(bool report) {
  if (MovementState* s = GetCurrentMovementState()) s->RequestCrouch(report);
}
void LocalCharacterAgent::SignalMoveStateIfIdle() {
  if (MovementState* s = GetCurrentMovementState(); s && GetMotionState() == 2) s->RequestStand(true);
}
void LocalCharacterAgent::NotifyMoveState() {
  if (MovementState* s = GetCurrentMovementState()) s->RequestMountedGun();
}
void LocalCharacterAgent::ForwardServerValue(int32_t value) {
  if (MovementState* s = GetCurrentMovementState()) s->OnServerValue(value);
}
void LocalCharacterAgent::OnDownedEntry() {
  const Character* c = GetCharacterRef();
  if (c && c->GetFixedEquipment3()) Equip(c->GetFixedEquipment3()->GetEquipmentId());
  if (MovementState* s = GetCurrentMovementState()) s->OnDowned();
}
void LocalCharacterAgent::OnRevivedEntry() {
  if (MovementState* s = GetCurrentMovementState()) s->OnRevived();
  SwitchToSlotEquipment(0, {});
}
void LocalCharacterAgent::OnDeath(int32_t kind, int32_t part, int32_t, int32_t, engine::Vector3 position) {
  EnterDown(kind, part, position);
}
void LocalCharacterAgent::OnRevive(battle::ISceneItem* linkedObject, battle::IViewingProp*,
                                   std::pair<uint16_t, uint16_t> itemPair, int32_t) {
  const Character* c = GetCharacterRef();
  if (!c) return;
  const IdPair pair = itemPair.first == 0 && itemPair.second == 0 ? IdPair(c->GetDefaultDisplayId(), 0)
                                                                  : IdPair(itemPair.first, itemPair.second);
  Revive(pair, 0, linkedObject, {});
  // The player back at a round start is a new agent whose items get their controllers at its first frame:
  // they are made now, so the hands can go back to the slot item rather than stay on the down item.
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (session && session->IsStarted() && context && context->GetLocalAgent() == this) EnsureItemControllers();
  if (GetSlotController()) OnRevivedEntry();
}
void LocalCharacterAgent::OnSignalA() {
  if (MovementState* s = GetCurrentMovementState()) s->OnAgentSignalA();
}
void LocalCharacterAgent::OnSignalB() {
  if (MovementState* s = GetCurrentMovementState()) s->OnAgentSignalB();
}
void LocalCharacterAgent::ApplyAgentState(int32_t code, int32_t value) {
  (void)value;
  DownedTally::Notices& n = GetDownedTally().notices;
  switch (code) {
    case kAgentStateDowned: {
      ++n.downed;
      if (const MovementState* current = GetCurrentMovementState(); movement_ && current) {
        if (current == &movement_->rappel) ++n.onRope;
        if (current == &movement_->mountedGun) ++n.onMountedGun;
      }
      OnDownedEntry();
      break;
    }
    case kAgentStateSecondForm:
      ++n.secondForm;
      OnSignalA();
      break;
    case kAgentStateMainForm:
      ++n.mainForm;
      OnSignalB();
      break;
    case kAgentStateRevived:
      ++n.revived;
      OnRevivedEntry();
      break;
    default:
      Log::WarningFormat("LocalCharacterAgent: agent state {0} from the server is none the agent knows; ignored", code);
      break;
  }
}

void LocalCharacterAgent::SyncOverlapRecovery(bool keepCounters) {
  const ActionState* s = HeldStateOf(held_);
  const bool on = !s || s->UsesOverlapRecovery();
  overlapRecovery_ = on;
  if (auto controller = GetController()) controller->SetEnableOverlapRecovery(on);
  if (!keepCounters) overlapCounters_ = {};
}

// ---- obstacles, anchors, rope ----

void LocalCharacterAgent::BeginObstacleUse(IObstacle* obstacle, const ObstacleInfo& info) {
  if (!movement_) return;
  if (obstacle) obstacle->NotifyUsed();
  if (info.climb)
    movement_->obstacleClimb.Enter(info);
  else
    movement_->obstacleVault.Enter(info);
}

void LocalCharacterAgent::BeginVaultPath(const engine::Vector3& p0, const engine::Vector3& p1,
                                         const engine::Vector3& p2, std::function<void()> done) {
  CharacterCommander* commander = GetCommander();
  const float leg = Values().ObstacleClimbBlendDuration / 3;
  if (commander) commander->BlendPositionToB(p0, leg);
  GetPresenter().StartTimer(leg).OnComplete([this, p1, p2, leg, done = std::move(done)] {
    if (CharacterCommander* c = GetCommander()) c->BlendPositionToB(p1, leg);
    GetPresenter().StartTimer(leg).OnComplete([this, p2, leg, done] {
      if (CharacterCommander* c = GetCommander()) c->BlendPositionToB(p2, leg);
      GetPresenter().StartTimer(leg).OnComplete(done);
    });
  });
}

void LocalCharacterAgent::CheckAnchorUse() {
  Character* c = GetCharacterRef();
  if (!movement_ || !c || !world_.anchors) return;
  const void* collider = nullptr;
  // No edge search while the held item is busy; an end the standing body does not fit is no edge.
  const ITraversalAnchor* anchor = IsHeldItemBusy() ? nullptr : world_.anchors->FindAnchor(*this, collider);
  if (anchor && IsAnchorEndBlocked(*anchor, collider)) anchor = nullptr;
  anchorAvailable_ = anchor != nullptr;
  // The controls offer their interact button for the edge in reach.
  controlFlags_.hasInteraction = anchorAvailable_;
  battle::InputState& in = battle::InputState::GetInstance();
  if (!anchor || !in.InteractRequest) return;
  in.InteractRequest = false;
  c->SetTraversalAnchor(anchor);
  battle::CommandCenter::SetValueB(c, anchor->GetId());
  movement_->anchorClimbEnter.Enter(collider);
}

int32_t LocalCharacterAgent::MoveOnAnchor(const ITraversalAnchor& anchor) {
  Character* c = GetCharacterRef();
  CharacterCommander* commander = GetCommander();
  const MovementState* s = GetCurrentMovementState();
  if (!c || !commander || !s || c->IsBlocked() || c->IsMovementLocked() || c->IsControlLocked() || IsHeldItemBusy())
    return 4;
  const float input = battle::InputState::GetInstance().Move.y;
  if (input == 0) return 4;
  float speed = s->GetMoveSpeed();
  if (speed <= 0) speed = Values().AnchorClimbSpeed;
  const float step = (input > 0 ? 1.0f : -1.0f) * speed * engine::Time::deltaTime();
  if (step == 0) return 4;
  const engine::Vector3 base = anchor.GetBasePoint();
  const engine::Vector3 raised = anchor.GetRaisedPoint();
  const float y = c->GetPosition().y + step;
  if (step < 0 && y <= base.y) {
    commander->SetPositionTarget(base);
    return 1;
  }
  if (step > 0 && y >= raised.y) {
    commander->SetPositionTarget(raised);
    return 0;
  }
  // On the climbing line between the base and the raised point.
  const float span = raised.y - base.y;
  const float t = span != 0 ? (y - base.y) / span : 0;
  commander->SetPositionTarget(base + (raised - base) * t);
  return step > 0 ? 2 : 3;
}

void LocalCharacterAgent::CancelRopeThrow(float elapsed, const engine::Vector3& start,
                                          const engine::Vector3& velocity) {
  if (movement_) movement_->ropeThrowCancel.Enter(elapsed, start, velocity.y);
}

void LocalCharacterAgent::EnterTrigger(IRopeTrigger* trigger) {
  if (trigger && std::find(ropeTriggers_.begin(), ropeTriggers_.end(), trigger) == ropeTriggers_.end())
    ropeTriggers_.push_back(trigger);
  for (const auto& operation : agentOperations_) operation->OnTriggerEnter(std::any(trigger));
}

void LocalCharacterAgent::ExitTrigger(IRopeTrigger* trigger) {
  ropeTriggers_.erase(std::remove(ropeTriggers_.begin(), ropeTriggers_.end(), trigger), ropeTriggers_.end());
  for (const auto& operation : agentOperations_) operation->OnTriggerExit(std::any(trigger));
}

EquipmentController* LocalCharacterAgent::GetBuiltInItemController(int32_t configId) const {
  const Character* c = GetCharacterRef();
  if (!c) return nullptr;
  for (const Equipment* item : {c->GetFixedEquipment3(), c->GetFixedEquipment4(), c->GetFixedEquipment5()})
    if (item && item->GetEquipmentId() == configId) return FindController(item->GetSlotId());
  return nullptr;
}

}  // namespace kestrel::character
