/*
 * Lets the local character throw a charge and then either set it off remotely or pick it up again.
 * The id of the spawned charge is the state shared by everything here: the release stores it, a
 * removal or reset empties it, and the transitions read it to choose between charge-out and
 * stowed. While the charge is out, presses come back as input codes that lead to the trigger or
 * the retrieve state. The trigger state moves the hands to a second item and lets that item's
 * controller call back for the firing and finishing steps. States must be made before the
 * transitions are set up, since the wiring dereferences them.
 */
#include "character/items/ThrownChargeController.h"

#include <typeinfo>
#include <utility>

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/context/BattleObjects.h"
#include "battle/ports/Hints.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/Character.h"
#include "character/core/ThrowController.h"
#include "character/items/SceneToolItems.h"
#include "character/items/TriggerItemController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "engine/Transform.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {

namespace {
// The column is passed as a getter pointer so the null check on the row sits in one place; an item
// without a row yields operation id 0.
int32_t RowOperation(const Equipment& item, int32_t (config::EquipmentRow::*column)() const) {
  const config::EquipmentRow* row = item.GetConfig();
  return row ? (row->*column)() : 0;
}

using IdHandler = battle::ContextEvent<ecs::PackedId>::HandlerType;

// The id is looked up afresh on each call, so no pointer to a charge is kept across frames. Null
// covers three cases: no battle running, an empty id, or an object the battle doesn't find.
battle::IWorldObject* Registered(ecs::PackedId id) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  return context && id != ecs::PackedId{} ? context->FindWorldObject(id) : nullptr;
}
}  // namespace

void ThrownChargeItem::Prepare() {
  ThrownItem::Prepare();
  // Made before the charge's controller, which finds or makes the trigger's controller for it.
  if (Equipment* trigger = MakeCompanion(*this, ownTrigger_, "thrown charge", false)) SetLinkedItem(trigger);
}

// The removal handler is bound to this object, so the subscription must not outlive it. As the
// last declared member it is also the first destroyed, before the state the handler touches.
ThrownChargeController::ThrownChargeController(LocalCharacterAgent& owner, Equipment& item)
    : ItemActionController(owner, item),
      requests_(std::make_unique<ChargeRequests>()),
      despawns_(IdHandler::Bind<&ThrownChargeController::OnObjectRemoved>(*this)) {}

// The agent was handed a raw pointer to the retrieve operation, so the request is withdrawn before
// the unique_ptr frees it.
ThrownChargeController::~ThrownChargeController() {
  if (owner_ && retrieveOperation_) owner_->SetChannelRequest(retrieveOperation_.get(), false);
}

void ThrownChargeController::OnObjectRemoved(ecs::PackedId id) { OnNotify(std::any(id)); }

// Null is ignored, which keeps requests_ non-null from construction on; GetRequests dereferences
// it without a check.
void ThrownChargeController::SetRequests(std::unique_ptr<ChargeRequests> requests) {
  if (requests) requests_ = std::move(requests);
}

// The null guards keep a second call from making duplicate states or operations, whose addresses
// others already hold.
void ThrownChargeController::SetupStates() {
  if (!chargeOut_) chargeOut_ = AddState<ThrownChargeOutState>(nullptr);
  if (!trigger_) trigger_ = AddState<ThrownChargeTriggerState>(nullptr);
  if (!retrieve_) retrieve_ = CreateStateFromColumn<ThrownChargeRetrieveState>(ThrownDeviceController::kRetrieveColumn);
  ItemActionController::SetupStates();
  if (!retrieveOperation_)
    retrieveOperation_ = std::make_unique<OfferedOperation>(RowOperation(item_, &config::EquipmentRow::GetOperationId40),
                                                            [this] { HandleInputPhase(kRetrieveInput); });
  if (!triggerOperation_) {
    triggerOperation_ = std::make_unique<OfferedOperation>(RowOperation(item_, &config::EquipmentRow::GetOperationId42),
                                                           [this] { RequestTrigger(); });
    // The trigger operation keeps this fixed lowest minor key, whereas the retrieve operation's
    // minor key is scored anew on each update.
    triggerOperation_->SetMinor(OrderKey::MinValue().Minor);
  }
  triggerController_ = FindTriggerController();
  if (owner_) triggerButton_ = std::make_unique<TimedOperationButton>(*owner_, triggerOperation_->GetOperation());
  // The charge-out state gets raw pointers to objects this controller owns. Its callbacks tie the
  // retrieve offer to that state: re-evaluated on each of its updates and withdrawn on exit, so no
  // offer lingers once the state is left.
  chargeOut_->Configure(
      triggerOperation_.get(), triggerButton_.get(),
      [this] {
        if (owner_) owner_->SetChannelRequest(retrieveOperation_.get(), IsChargeRetrievable());
      },
      [this] {
        if (owner_) owner_->SetChannelRequest(retrieveOperation_.get(), false);
      });
  trigger_->SetTriggerController(triggerController_);
}

TriggerItemController* ThrownChargeController::FindTriggerController() {
  return FindOrMakeTriggerController(owner_, item_, "ThrownChargeController");
}

void ThrownChargeController::SetupTransitions() {
  ActionState* ready = GetStateSlotC();
  ActionState* primary = GetPrimaryState();
  ActionState* stowed = GetDefaultState();
  if (primary) ScheduleStateCall(*primary, throwState_, TransitionTrigger::Updated, 0);
  if (ready) {
    ScheduleStateCall(*ready, throwState_, TransitionTrigger::Updated, 0);
    ScheduleStateCall(*ready, holdState_, TransitionTrigger::Updated, 1);
  }
  ScheduleStateCall(*holdState_, throwState_, TransitionTrigger::Updated, 0);
  Forward(*throwState_, returnState_, TransitionTrigger::Done);
  Forward(*returnState_, chargeOut_, TransitionTrigger::Done);
  chargeOut_->AddHandler(kTriggerInput, std::make_shared<EnterStateAction>(trigger_));
  chargeOut_->AddHandler(kRetrieveInput, std::make_shared<EnterStateAction>(retrieve_));
  Forward(*trigger_, stowed, TransitionTrigger::Done);
  Forward(*retrieve_, stowed, TransitionTrigger::Done);
  // This condition and the one below are exact opposites, so stowed and charge-out can't bounce
  // between each other. Example: a throw that spawned nothing still goes throw, return,
  // charge-out, but with an empty id the next update leads on to stowed.
  if (stowed) AddTransitionWhen(*stowed, chargeOut_, TransitionTrigger::Updated, [this] { return HasCharge(); });
  AddTransitionWhen(*chargeOut_, stowed, TransitionTrigger::Updated, [this] { return HasNoCharge(); });
  if (primary) Forward(*primary, ready, TransitionTrigger::Done);
}

void ThrownChargeController::UpdateStates() {
  ItemActionController::UpdateStates();
  // A press only sets the flag; the input is sent here, after the base update. Two presses before
  // one update therefore give a single input 12.
  if (triggerRequested_) {
    HandleInputPhase(kTriggerInput);
    triggerRequested_ = false;
  }
  // The agent's look test scores the charge's position into the retrieve operation's key.
  const auto* retrievable = dynamic_cast<const IRetrievable*>(Registered(chargeId_));
  // A charge that is gone or can't be retrieved gives no transform, and the look test then
  // receives no position instead of a stale one.
  const engine::Ref<engine::Transform> at = retrievable ? retrievable->GetRetrieveTransform() : nullptr;
  if (!retrieveOperation_) return;
  if (owner_)
    owner_->TestLookTarget(*retrieveOperation_, at ? std::optional(at->position()) : std::nullopt);
  else
    retrieveOperation_->SetMinor(OrderKey::MaxValue().Minor);
}

// The aim is read once before spawning and captured by value, so the report carries the direction
// at the moment of release. The id is stored only after the spawn returns; without an object it
// becomes empty, which also overwrites the id of an earlier charge.
void ThrownChargeController::OnRelease() {
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  const engine::Vector3 direction = c ? c->GetAimDirection() : engine::Vector3::forward();
  battle::IWorldObject* object = ThrowController::SpawnProjectile(
      *this, GetObjectKind(),
      [this, direction](const engine::Vector3& position, const engine::Vector3& euler, ecs::PackedId id) {
        requests_->ReportSpawn(id, position, euler, direction);
      });
  chargeId_ = object ? object->GetId() : ecs::PackedId{};
}

// CanTrigger is tested first because it holds only in the charge-out state; in other states the
// base choice stands.
int32_t ThrownChargeController::SelectOperationId() {
  if (CanTrigger()) return RowOperation(item_, &config::EquipmentRow::GetOperationId35);
  return ItemActionController::SelectOperationId();
}

void ThrownChargeController::ResetFlags() {
  ItemActionController::ResetFlags();
  ClearCharge();
}

// The removal subscription ends first, so no notice reaches a controller being torn down. The
// button is hidden before the base release, while the state can still reach its controller and
// agent.
void ThrownChargeController::Release() {
  despawns_.Release();
  if (chargeOut_) chargeOut_->HideButton();
  ItemActionController::Release();
  ClearCharge();
}

// Notices carrying another type are ignored, and so are ids of other objects, since removals are
// reported for more than this charge.
void ThrownChargeController::OnNotify(const std::any& argument) {
  if (const auto* id = std::any_cast<ecs::PackedId>(&argument)) ClearChargeIf(*id);
}

// The tests end with the sight line, after the reach test has passed. Empty hands don't block
// retrieving; a held item does while it can't be used.
bool ThrownChargeController::IsChargeRetrievable() {
  battle::IWorldObject* charge = Registered(chargeId_);
  if (!charge || !owner_) return false;
  EquipmentController* held = owner_->GetHeldController();
  if (held && !held->CanUseNow()) return false;
  const auto* retrievable = dynamic_cast<const IRetrievable*>(charge);
  const engine::Ref<engine::Transform> transform = retrievable ? retrievable->GetRetrieveTransform() : nullptr;
  const Character* c = owner_->GetCharacterRef();
  if (!transform || !c) return false;
  const auto& reach = settings::BattleSettings::GetInstance().RetrieveSettings;
  const engine::Vector3 eye = c->GetViewPoint();
  // The distance limits are passed squared: a MaxDistance of 3 goes in as 9. Passing the plain
  // value would shrink the reach.
  if (!world::PhysicsQuery::IsTargetInReach(eye, c->GetAimDirection(), *transform, engine::Bounds({}, reach.BoxSize),
                                            std::nullopt, reach.MaxDistance * reach.MaxDistance,
                                            reach.MaxSightDistance * reach.MaxSightDistance, reach.EdgeAngle))
    return false;
  return world::PhysicsQuery::HasLineOfSight(eye, transform->position());
}

// Requiring the charge-out state to be current also means that further presses are refused once
// the trigger state has taken over.
bool ThrownChargeController::CanTrigger() {
  return GetStateMachine().GetCurrent() == chargeOut_ && triggerController_ && triggerController_->CanUseNow();
}

void ThrownChargeController::RequestTrigger() {
  if (CanTrigger()) triggerRequested_ = true;
}

// The message goes out only through a battle sender; with none, or one of another type, the report
// is dropped silently.
void ThrownChargeKind31Requests::ReportSpawn(ecs::PackedId id, const engine::Vector3& position,
                                             const engine::Vector3& euler, const engine::Vector3& direction) {
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
    sender->SendMessage431(id.value, position, euler, direction);
}

// The base constructor has already made the default requests; this replaces them before a throw
// can report through them.
ThrownChargeKind31Controller::ThrownChargeKind31Controller(LocalCharacterAgent& owner, Equipment& item)
    : ThrownChargeController(owner, item) {
  SetRequests(std::make_unique<ThrownChargeKind31Requests>());
}

// ---- charge out ----

void ThrownChargeOutState::Configure(OfferedOperation* operation, AgentOperation* button,
                                     std::function<void()> perFrame, std::function<void()> onExit) {
  operation_ = operation;
  button_ = button;
  perFrame_ = std::move(perFrame);
  onExit_ = std::move(onExit);
}

// shown_ is set only when the button really went onto the panel, so hiding is attempted only after
// a matching show.
void ThrownChargeOutState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  // The agent's operation panel shows the trigger operation in the controller's slot.
  auto* controller = dynamic_cast<ThrownChargeController*>(GetController());
  LocalCharacterAgent* agent = Owner();
  if (!controller || !agent || !button_) return;
  agent->ShowOperation(controller->GetPanelSlot(), *button_);
  shown_ = true;
}

// May be called repeatedly: the controller's release and the state's exit both come here, and the
// cleared flag makes the second call do nothing.
void ThrownChargeOutState::HideButton() {
  if (!shown_) return;
  shown_ = false;
  auto* controller = dynamic_cast<ThrownChargeController*>(GetController());
  LocalCharacterAgent* agent = Owner();
  if (controller && agent && button_) agent->HideOperation(controller->GetPanelSlot(), *button_);
}

// The per-frame callback runs before the early return, so the retrieve offer stays current even
// without a trigger controller. The trigger operation's id then follows usability: column 42 while
// the trigger can be used, column 43 otherwise.
void ThrownChargeOutState::OnUpdate() {
  ActionState::OnUpdate();
  if (perFrame_) perFrame_();
  auto* controller = dynamic_cast<ThrownChargeController*>(GetController());
  TriggerItemController* trigger = controller ? controller->GetTriggerController() : nullptr;
  if (!trigger || !operation_) return;
  const bool usable = trigger->TryUseInMotionState(false);
  operation_->GetOperation().SetId(RowOperation(controller->GetItem(), usable ? &config::EquipmentRow::GetOperationId42
                                                                              : &config::EquipmentRow::GetOperationId43));
}

void ThrownChargeOutState::OnExit() {
  ActionState::OnExit();
  HideButton();
  if (onExit_) onExit_();
}

// Codes are raised as transition events: 12 leads to the trigger state and 10 to the retrieve
// state. A code without a handler in SetupTransitions has no transition there.
void ThrownChargeOutState::HandleInput(int32_t code, const std::any& argument) {
  (void)argument;
  GetHandlers().Trigger(code);
}

void ThrownChargeOutState::StartStateB(const std::any& target, std::function<void()> callback, int64_t value) {
  (void)value;
  // The hands hold nothing while the charge is out.
  if (EquipmentController* controller = GetController()) battle::CommandCenter::SetActive(&controller->GetItem(), false);
  // The target may carry a progress function. It is called before the completion callback, both
  // within this call, so the put-away takes no time.
  if (const auto* progress = std::any_cast<std::function<void()>>(&target); progress && *progress) (*progress)();
  if (callback) callback();
}

// ---- trigger ----

ThrownChargeController& ThrownChargeTriggerState::Charge() const {
  auto* controller = dynamic_cast<ThrownChargeController*>(GetController());
  if (!controller) throw std::bad_cast();
  return *controller;
}

// The trigger is reported before the hands start to move, and the rest runs through callbacks: the
// switch ends in OnSwitched, which starts the trigger item's phases, which call FireStep and later
// FinishedStep.
void ThrownChargeTriggerState::RequestEnter() {
  ThrownChargeController& charge = Charge();
  LocalCharacterAgent* agent = Owner();
  if (!triggerController_ || !agent) {
    Log::Error("ThrownChargeTriggerState: no trigger controller; the trigger is dropped");
    return;
  }
  Equipment& triggerItem = triggerController_->GetItem();
  charge.GetRequests().ReportTrigger(static_cast<uint32_t>(triggerItem.GetSlotId()));
  agent->BeginSwitch([this] { OnSwitched(); }, triggerController_->GetFireState(),
                     agent->GetActivePair(&triggerItem).Second, 0);
}

void ThrownChargeTriggerState::OnSwitched() {
  if (!triggerController_) return;
  triggerController_->HandleInputPhase(TriggerItemController::kTriggerInput,
                                       TriggerCallbacks{{}, [this] { FireStep(); }, [this] { FinishedStep(); }});
}

// An already forgotten charge ends the step quietly. One still registered is set off but its id is
// kept, to be cleared by the removal notice. One missing from the battle shows the hint and is
// cleared here; with the id left set, stowed would lead straight back to charge-out.
void ThrownChargeTriggerState::FireStep() {
  ThrownChargeController& charge = Charge();
  const ecs::PackedId id = charge.GetChargeId();
  if (id == ecs::PackedId{}) return;
  if (battle::IWorldObject* object = Registered(id)) {
    if (auto* triggered = dynamic_cast<IRemoteTriggered*>(object)) triggered->TriggerRemotely();
    return;
  }
  const config::EquipmentRow* row = charge.GetItem().GetConfig();
  battle::Hints::ShowWithArgs(ThrownChargeController::kChargeGoneHint,
                              std::vector<std::string>{row ? EquipmentRowUtil::GetNameText(row) : std::string()});
  charge.ClearCharge();
}

// Done is raised before the hands are sent to slot 1, so the move to stowed is signalled ahead of
// the next equipment switch.
void ThrownChargeTriggerState::FinishedStep() {
  GetHandlers().Trigger(TransitionTrigger::Done);
  if (LocalCharacterAgent* agent = Owner()) agent->SwitchToSlotEquipment(1, {});
}

// Without a primary state of type EquipState nothing happens, and the callback is not called
// either.
void ThrownChargeTriggerState::EnterPrimaryWith(std::function<void()> callback, bool quick, bool send) {
  EquipmentController* controller = GetController();
  auto* equip = dynamic_cast<EquipState*>(controller ? controller->GetPrimaryState() : nullptr);
  if (equip) equip->EnterWith(std::move(callback), quick, send);
}

// ---- retrieve ----

ecs::PackedId ThrownChargeRetrieveState::GetTargetId() const {
  auto* controller = dynamic_cast<ThrownChargeController*>(GetController());
  return controller ? controller->GetChargeId() : ecs::PackedId{};
}

// The pointer stays owned by the controller and must not be kept beyond it.
DeviceRequests* ThrownChargeRetrieveState::GetRequests() const {
  auto* controller = dynamic_cast<ThrownChargeController*>(GetController());
  return controller ? &controller->GetRequests() : nullptr;
}

void ThrownChargeRetrieveState::Finish() {
  GetHandlers().Trigger(TransitionTrigger::Done);
  if (LocalCharacterAgent* agent = Owner()) agent->SwitchToSlotEquipment(1, {});
}

}  // namespace kestrel::character
