/*
 * Lets the owner find a mounted gun, walk onto it, operate it and leave it again. The controller
 * keeps a list of operable objects fed by the battle's events; the idle state searches it and
 * offers a button, the enter state times the walk-on, and the operating state links the item to
 * the gun and passes updates and input to a second controller for the gun itself. The enter and
 * operating states identify the gun by its packed id, because the object can vanish meanwhile.
 * Buttons only set input flags, which the states read in their updates.
 */
#include "character/weapons/OperateController.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/context/BattleObjects.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/InputState.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/RemoteStationModule.h"
#include "character/core/WeaponItem.h"
#include "character/items/SceneToolItems.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/weapons/WeaponVariants.h"
#include "config/ConfigTables.h"
#include "core/Log.h"
#include "config/tables/operation_tables.gen.h"
#include "engine/physics/Physics.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "world/queries/BodyQuery.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {

namespace {
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}
battle::InputState& Input() { return battle::InputState::GetInstance(); }
using AddedHandler = battle::ContextEvent<battle::ITrackedObject*>::HandlerType;
using RemovedHandler = battle::ContextEvent<ecs::PackedId>::HandlerType;
using PlainHandler = battle::ContextEvent<>::HandlerType;
const settings::BattleSettings& Settings() { return settings::BattleSettings::GetInstance(); }

// Null when the state belongs to another kind of controller; the callers test for that.
OperateController* ControllerOf(const ActionState& state) { return dynamic_cast<OperateController*>(state.GetController()); }

/// The object's id as the battle knows it (0 when the object is not tracked).
ecs::PackedId IdOf(const IOperableObject* object) {
  // A cast across to another interface of the same object, so it also gives null, and with it the
  // 0 id, for a null object.
  const auto* tracked = dynamic_cast<const battle::ITrackedObject*>(object);
  return tracked ? tracked->GetId() : ecs::PackedId();
}

/// Back to the slot item after leaving or failing: the idle state again and the hands switched.
void BackToSlotItem(OperateController& controller, bool failed) {
  // The reset comes first so that idle starts with no walk-on target and the button's minor
  // priority back at its maximum. The slot switch then gets 1 after a failure and 0 after a normal
  // leave.
  controller.GetIdleState()->ResetState();
  controller.GetIdleState()->Enter();
  if (LocalCharacterAgent* agent = controller.GetOwner()) agent->SwitchToSlotEquipment(failed ? 1 : 0, {});
}
}  // namespace

// ---- buttons ----

OrderKey GunButtonRequest::GetPriority() const {
  auto table = config::ConfigTables::GetTimedOperationTable();
  const config::TimedOperationRow* row = table ? table->GetRow(GetOperationId()) : nullptr;
  // Without a table or a row the key is the largest there is. Otherwise the row's value leads and
  // the minor part tells apart requests of equal value.
  if (!row) return OrderKey::MaxValue();
  return {static_cast<int16_t>(row->GetOperationValue()), minor_};
}

void GunOperateButton::Press() { Input().OperatePressed = true; }
void GunLeaveButton::Press() { Input().OperateLeavePressed = true; }

// ---- idle ----

void OperateIdleState::OnUpdate() {
  ActionState::OnUpdate();
  OperateController* controller = ControllerOf(*this);
  LocalCharacterAgent* agent = controller ? controller->GetOwner() : nullptr;
  if (!agent) return;
  IOperableObject* found = controller->FindOperable();
  GunOperateButton& button = controller->GetOperateButton();
  // With nothing in reach the look target and the button request are withdrawn, and the return
  // keeps a press from starting a walk-on without a target.
  if (!found) {
    agent->TestLookTarget(button, std::nullopt);
    agent->SetChannelRequest(&button, false);
    return;
  }
  agent->TestLookTarget(button, found->GetLookPoint());
  agent->SetChannelRequest(&button, true);
  if (Input().OperatePressed) {
    // The target has to be set before Enter, because the enter state's OnEnter reads it for the id
    // and the approach pose.
    controller->GetEnterState()->target = found;
    controller->GetEnterState()->Enter();
  }
}

void OperateIdleState::ResetState() {
  OperateController* controller = ControllerOf(*this);
  if (!controller) return;
  controller->GetEnterState()->target = nullptr;
  controller->GetOperateButton().SetPriorityMinor(OrderKey::MaxValue().Minor);
}

// ---- entering ----

void OperateEnterState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  OperateController* controller = ControllerOf(*this);
  LocalCharacterAgent* agent = controller ? controller->GetOwner() : nullptr;
  if (!agent) return;
  agent->SignalMoveStatePrimary(false);
  // Taken once at the start: RemoveCandidate may clear the target during the walk-on, and the
  // later request still needs the id.
  targetId_ = IdOf(target);
  if (battle::RequestSender* sender = Sender()) sender->SendMessage400(controller->GetItem().GetSlotId(), targetId_.value);
  agent->SetChannelRequest(&controller->GetOperateButton(), false);
  BattleTimer::Renew(timer_);
  // The switch returns its length, and the approach blend gets the same length so that body and
  // hands finish together. The timer advances in OnUpdate, which is where FinishEntering gets
  // called.
  const float d = agent->BeginTimedSwitch(timer_, this, [this] { FinishEntering(); });
  if (target) agent->BlendToGunApproach(target->GetOperatePosition(), target->GetOperateRotation(), d);
}

void OperateEnterState::OnUpdate() {
  ActionState::OnUpdate();
  if (timer_) timer_->Update();
}

void OperateEnterState::FinishEntering() {
  OperateController* controller = ControllerOf(*this);
  // The timer's completion runs inside its own update: let go of the handle without cancelling a finished run.
  if (timer_) {
    timer_->DetachEntry();
    BattleTimer::Stop(timer_);
  }
  if (!controller) return;
  const ecs::PackedId id = targetId_;
  // Laid out as 400: the object's id, then the slot.
  if (battle::RequestSender* sender = Sender()) sender->SendMessage404(id.value, controller->GetItem().GetSlotId());
  // Handed over before Enter, since the operating state links the item by this id as soon as it is
  // entered.
  controller->GetOperatingState()->targetId = id;
  controller->GetOperatingState()->Enter();
}

// A failure during the walk-on stops the pose blend and returns the hands to the slot item. The
// timer must stop as well, or FinishEntering could still send 404 and enter the operating state.
void OperateEnterState::HandleInput(int32_t code, const std::any& argument) {
  ActionState::HandleInput(code, argument);
  if (code != kFailedEvent) return;
  if (OperateController* controller = ControllerOf(*this)) {
    if (controller->GetOwner()) controller->GetOwner()->StopPoseBlend();
    BackToSlotItem(*controller, true);
  }
  BattleTimer::Stop(timer_);
}

// Leaving by another way ends the walk-on too, so its completion cannot run for a state no longer
// current.
void OperateEnterState::OnExit() {
  ActionState::OnExit();
  BattleTimer::Stop(timer_);
}

// ---- operating ----

void OperatingState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  OperateController* controller = ControllerOf(*this);
  LocalCharacterAgent* agent = controller ? controller->GetOwner() : nullptr;
  if (!agent) return;
  // The link is set before the gun controller is asked for: RefreshMountedWeapon listens to the
  // item's link change and is what builds that controller.
  battle::CommandCenter::SetLinkedObject(&controller->GetItem(), targetId);
  if (MountedWeaponController* gun = controller->GetMountedWeapon()) {
    gun->RequestSwitch({}, 0);
    // A gun resting put away takes no switch of its own: the hands take it up.
    ActionState* current = gun->GetStateMachine().GetCurrent();
    ActionState* up = gun->GetPrimaryState();
    if (up && (!current || current == gun->GetDefaultState())) up->Enter();
  }
  agent->NotifyMoveState();
  blending_ = true;
  const Character* c = agent->GetCharacterRef();
  const battle::FloatPair timing = controller->GetItem().GetDrawTimes(c ? c->GetSelectedEquipment() : nullptr, false);
  // The product of the pair, shortened a little and never negative: 1.2 and 0.5 give about 0.567,
  // while a product below 0.0333 gives 0.
  seatDelay_ = std::max(0.0f, timing.First * timing.Second - 0.033333335f);
  // Looked up afresh by id, so a gun that disappeared during the walk-on is found missing here
  // instead of being reached through an old pointer.
  if (IOperableObject* gun = RemoteObjectLinkModule::FindOperable(targetId)) {
    agent->BlendOntoGun(gun->GetOperatePosition(), gun->GetOperateRotation(), [this] { OnSeated(); }, seatDelay_);
  } else {
    OnSeated();  // nothing to blend onto: seated where the walk-on ended
  }
}

void OperatingState::OnSeated() {
  // Still blending while the state (or an overriding one, through the rule's deferral) is busy.
  blending_ = IsBusy();
  OperateController* controller = ControllerOf(*this);
  // The leave button is requested only once seated, not on entry; OnExit withdraws it.
  if (controller && controller->GetOwner()) controller->GetOwner()->SetChannelRequest(&controller->GetLeaveButton(), true);
}

void OperatingState::OnUpdate() {
  ActionState::OnUpdate();
  OperateController* controller = ControllerOf(*this);
  if (!controller) return;
  if (MountedWeaponController* gun = controller->GetMountedWeapon()) gun->UpdateStates();
  // A press only asks the server to leave. The state stays as it is until the left or failed event
  // arrives in HandleInput.
  if (Input().OperateLeavePressed) {
    if (battle::RequestSender* sender = Sender()) sender->SendMessage402();
  }
}

void OperatingState::HandleInput(int32_t code, const std::any& argument) {
  ActionState::HandleInput(code, argument);
  OperateController* controller = ControllerOf(*this);
  if (!controller) return;
  // The gun's controller gets each input first, before a left or failed event below returns the
  // hands to the slot item.
  if (MountedWeaponController* gun = controller->GetMountedWeapon()) gun->HandleInputPhase(code, argument);
  LocalCharacterAgent* agent = controller->GetOwner();
  if (code == kLeftEvent) {
    if (agent) {
      agent->SignalMoveStatePrimary(false);
      // The gun's position is read while this state is still in charge, before the return to the
      // slot item ends it. A normal leave blends the body off the gun; a failure merely stops the
      // blend under way.
      if (IOperableObject* gun = controller->GetOperatorItem().GetOperableView()) agent->BlendOffGun(gun->GetOperatePosition());
    }
    BackToSlotItem(*controller, false);
  } else if (code == kFailedEvent) {
    if (agent) agent->StopPoseBlend();
    BackToSlotItem(*controller, true);
  }
}

void OperatingState::OnExit() {
  ActionState::OnExit();
  OperateController* controller = ControllerOf(*this);
  if (controller && controller->GetOwner()) controller->GetOwner()->SetChannelRequest(&controller->GetLeaveButton(), false);
}

// ---- controller ----

OperateController::OperateController(LocalCharacterAgent& owner, Equipment& item) : EquipmentController(owner, item) {
  GetOperatorItem();  // the strict cast: another item class is no operate item
  // The context is kept so that Unsubscribe can tell whether it is still the battle's current one.
  context_ = battle::ActiveBattle::GetContext();
  if (context_) {
    context_->TrackedObjectAdded.Add(AddedHandler::Bind<&OperateController::AddCandidate>(*this));
    context_->TrackedObjectRemoved.Add(RemovedHandler::Bind<&OperateController::RemoveCandidate>(*this));
    // Objects the battle already has count as added.
    for (const auto& [id, object] : context_->GetTrackedObjects()) AddCandidate(object);
  }
  item.LinkedObjectChanged.Add(PlainHandler::Bind<&OperateController::RefreshMountedWeapon>(*this));
  listening_ = true;
  // The item may have been linked before the handler was added, and the event would not tell of
  // that, so the gun's controller is built once directly.
  RefreshMountedWeapon();
}

OperateController::~OperateController() { Unsubscribe(); }

// Called by both Release and the destructor; the flag turns the second call into nothing.
void OperateController::Unsubscribe() {
  if (!listening_) return;
  listening_ = false;
  // A context replaced meanwhile took its handlers with it.
  if (context_ && context_ == battle::ActiveBattle::GetContext()) {
    context_->TrackedObjectAdded.Remove(AddedHandler::Bind<&OperateController::AddCandidate>(*this));
    context_->TrackedObjectRemoved.Remove(RemovedHandler::Bind<&OperateController::RemoveCandidate>(*this));
  }
  context_ = nullptr;
  GetItem().LinkedObjectChanged.Remove(PlainHandler::Bind<&OperateController::RefreshMountedWeapon>(*this));
}

OperatorItem& OperateController::GetOperatorItem() const { return dynamic_cast<OperatorItem&>(GetItem()); }

// The enter and operating states come from columns of the controller row, while idle has no row
// and serves as the default state.
void OperateController::SetupStates() {
  enterState_ = CreateStateFromColumn<OperateEnterState>(3);
  operatingState_ = CreateStateFromColumn<OperatingState>(2);
  idleState_ = AddState<OperateIdleState>(nullptr);
  SetDefaultState(idleState_);
}

void OperateController::Release() {
  // The handlers go first, so no battle or item event can rebuild the gun's controller or refill
  // the list during the teardown. The gun is deactivated before it is destroyed.
  Unsubscribe();
  if (mountedWeapon_) mountedWeapon_->OnDeactivated();
  mountedWeapon_.reset();
  candidates_.clear();
  EquipmentController::Release();
}

void OperateController::AddCandidate(battle::ITrackedObject* object) {
  // Tracked objects that cannot be operated are ignored, and an object added again under the same
  // id replaces its entry.
  if (auto* operable = dynamic_cast<IOperableObject*>(object)) candidates_[object->GetId()] = operable;
}

void OperateController::RemoveCandidate(ecs::PackedId key) {
  candidates_.erase(key);
  // The walk-on keeps the id it started with, not the object.
  if (enterState_ && enterState_->target && IdOf(enterState_->target) == key) enterState_->target = nullptr;
}

// Returns the first candidate in the map's order that passes every test, not the nearest one. The
// simple tests come before the line and capsule casts, so most unsuitable objects cost no physics
// query. Null when the held item may not interact, when there is no character or when nothing
// passes.
IOperableObject* OperateController::FindOperable() const {
  if (!owner_ || !owner_->HeldItemCanInteract()) return nullptr;
  const Character* c = owner_->GetCharacterRef();
  if (!c) return nullptr;
  const settings::BattleSettings& settings = Settings();
  const engine::Vector3 eye = c->GetViewPoint();
  const engine::Vector3 aim = c->GetAimDirection();
  for (const auto& [key, view] : candidates_) {
    const Equipment* handler = view->GetOperationHandler();
    if (!handler) {
      // Nothing to operate it with: never offered, and said once per object.
      if (noHandlerLogged_.insert(key).second)
        Log::Error("OperateController: operable object " + std::to_string(key.value) + " has no handler");
      continue;
    }
    if (MountedWeaponItem::IsHandlerTaken(handler)) continue;
    const engine::Vector3 position = view->GetOperatePosition();
    const engine::Quaternion rotation = view->GetOperateRotation();
    // Behind the gun, looking the way it points.
    if (engine::Vector3::Dot(aim, rotation * engine::Vector3::forward()) < 0) continue;
    // The line ends 0.1 above the operating position; anything it strikes on the probe layers
    // rules the gun out, except triggers.
    if (engine::Physics::Linecast(eye, position + 0.1f * engine::Vector3::up(), settings.SceneObjectSettings.AimProbeLayers,
                                  engine::QueryTriggerInteraction::Ignore)) {
      continue;
    }
    const OperateReach* reach = view->GetReach();
    const engine::Ref<engine::Transform> at = view->GetReachTransform(aim);
    // Both distances are passed squared, so a reach of 3 goes in as 9; the edge angle is passed
    // unchanged.
    if (!reach || !at ||
        !world::PhysicsQuery::IsTargetInReach(eye, aim, *at, reach->checkBox, std::nullopt,
                                              reach->maxDistance * reach->maxDistance,
                                              reach->maxLineDistance * reach->maxLineDistance, reach->edgeAngle)) {
      continue;
    }
    // The character's body must fit along the way to the mount. The mount offset is in the gun's
    // own frame, so it is rotated into the world before being added; the capsule has standing
    // height.
    if (world::BodyQuery::CapsuleCastBody(c->GetPosition(), position + rotation * settings.MountedGunSettings.MountPosition,
                                          settings.StandHeight, settings.ControllerRadius)) {
      continue;
    }
    return view;
  }
  return nullptr;
}

// Runs at construction and on each link change. The old gun controller is always deactivated and
// dropped first, so an item without a handler ends up with none.
void OperateController::RefreshMountedWeapon() {
  MountedWeaponItem* handler = GetOperatorItem().GetViewComponent();
  if (mountedWeapon_) mountedWeapon_->OnDeactivated();
  mountedWeapon_.reset();
  if (!handler || !owner_) return;
  mountedWeapon_ = std::make_unique<MountedWeaponController>(*owner_, *handler);
  // The states must exist before the transitions that connect them, and both before the default
  // state is entered below.
  mountedWeapon_->SetupStates();
  mountedWeapon_->SetupTransitions();
  // Put away until the character is on the gun: the switch-in there asks the current state, and a
  // controller with none would never take the gun up (nor fire it).
  if (ActionState* away = mountedWeapon_->GetDefaultState()) away->Enter();
  mountedWeapon_->OnActivated();
}

void OperateController::OnActivated() {
  EquipmentController::OnActivated();
  if (mountedWeapon_) mountedWeapon_->OnActivated();
}

// Takes ownership; passing null leaves the item without a gun, and GetAimFlag then gives 0.
void OperateController::SetMountedWeapon(std::unique_ptr<MountedWeaponController> weapon) {
  mountedWeapon_ = std::move(weapon);
}

int32_t OperateController::GetAimFlag() { return mountedWeapon_ ? mountedWeapon_->GetAimFlag() : 0; }

void OperateController::OnDeactivated() {
  EquipmentController::OnDeactivated();
  if (mountedWeapon_) mountedWeapon_->OnDeactivated();
  // The empty id undoes the link made on entering the operating state. It comes last, after the
  // gun's controller has been deactivated, because the link change makes RefreshMountedWeapon drop
  // that controller.
  battle::CommandCenter::SetLinkedObject(&GetItem(), ecs::PackedId());
}

}  // namespace kestrel::character
