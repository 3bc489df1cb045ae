/*
 * Drives a thrown device from its release to its take-back by the same owner. Each UpdateStates
 * may search the world objects for a device to retrieve, and the result sets the request on the
 * agent's channel. When the agent runs the operation, BeginRetrieve asks the retrieve state to
 * enter; that state waits for the hand switch, and OnSwitched then sends the request and starts a
 * timer that ends in Finish. The object's id, not its pointer, is carried across the switch, and
 * asked_ ties each switch callback to one request.
 */
#include "character/items/ThrownDeviceController.h"

#include <map>

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/context/BattleObjects.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/ThrowController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/Transform.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {

namespace {
int32_t RetrieveOperationId(const Equipment& item) {
  const config::EquipmentRow* row = item.GetConfig();
  // An item without a config row gets operation id 0.
  return row ? row->GetOperationId40() : 0;
}

/// The search's state, handed to the registry walk by one pointer.
struct Search {
  ThrownDeviceController* controller;
  engine::Vector3 eye;
  engine::Vector3 direction;
  uint32_t kind;
  uint32_t owner;
  engine::Bounds bounds;
  std::optional<engine::Vector3> facing;
  // Both distances are held squared, so a reach of 2 is stored as 4; edge is the angle as the
  // controller gives it.
  float reachSq, lineSq, edge;
  OrderKey best;
  battle::IWorldObject* target;
  int32_t score;
  int64_t queries;
};
}  // namespace

// The action captures this, which holds because the operation is a member and dies with the
// controller. BeginRetrieve is virtual and runs later, so a subclass's override is the one called.
ThrownDeviceController::ThrownDeviceController(LocalCharacterAgent& owner, Equipment& item)
    : ItemActionController(owner, item),
      requests_(std::make_unique<DeviceRequests>()),
      retrieveOperation_(RetrieveOperationId(item), [this] { BeginRetrieve(); }) {}

ThrownDeviceController::Tally& ThrownDeviceController::GetTally(int32_t objectKind) {
  // The first request for a kind creates its tally with zero counts. Adding further kinds leaves
  // earlier references valid, since a map does not move its entries. There is no lock around it.
  static std::map<int32_t, Tally> tallies;
  return tallies[objectKind];
}

ThrownDeviceController::~ThrownDeviceController() {
  // The channel was given the address of a member, so the request has to be withdrawn before that
  // member is destroyed.
  if (owner_) owner_->SetChannelRequest(&retrieveOperation_, false);
}

void ThrownDeviceController::SetupStates() {
  // A state that is already set is kept, so a repeated setup does not create a second one.
  if (!retrieveState_) retrieveState_ = CreateRetrieveState();
  ItemActionController::SetupStates();
}

ActionState* ThrownDeviceController::CreateRetrieveState() {
  return CreateStateFromColumn<ThrownDeviceRetrieveState>(kRetrieveColumn);
}

void ThrownDeviceController::SetupTransitions() {
  if (ActionState* primary = GetPrimaryState()) ScheduleStateCall(*primary, throwState_, TransitionTrigger::Updated, 0);
  if (ActionState* ready = GetStateSlotC()) ScheduleStateCall(*ready, throwState_, TransitionTrigger::Updated, 0);
  ApplyStandardTransitions();
}

void ThrownDeviceController::UpdateStates() {
  ItemActionController::UpdateStates();
  if (!owner_) {
    // With no owner there is no look test to score the target, so the minor part goes to its
    // maximum, the last place in an order where lower keys win.
    retrieveOperation_.SetMinor(OrderKey::MaxValue().Minor);
    return;
  }
  // The agent's look test scores the target's position into the operation's key.
  const auto* retrievable = dynamic_cast<const IRetrievable*>(retrieveTarget_);
  const engine::Ref<engine::Transform> at = retrievable ? retrievable->GetRetrieveTransform() : nullptr;
  // No target, or a target without a transform, is passed on as an empty position.
  owner_->TestLookTarget(retrieveOperation_, at ? std::optional(at->position()) : std::nullopt);
  // The search stands last so that its physics queries are not run while the item is in hand or
  // cannot be used.
  const bool offered = owner_->GetHeldController() != this && CanUseNow() && FindRetrieveTarget();
  owner_->SetChannelRequest(&retrieveOperation_, offered);
  // Counts the change from not offered to offered, not the frames: false, true, true, false, true
  // adds two.
  if (offered && !offered_) ++GetTally(GetObjectKind()).offered;
  offered_ = offered;
}

bool ThrownDeviceController::FindRetrieveTarget() {
  // Cleared first, so that the early return below also leaves no target behind.
  retrieveTarget_ = nullptr;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  if (!context || !c) return false;
  // The values fill Search by position and must follow the order of its fields. The character id
  // is cut down to the owner bits because it is compared with the owner part of a packed object
  // id.
  Search s{this,
           c->GetViewPoint(),
           c->GetAimDirection(),
           static_cast<uint32_t>(GetObjectKind()),
           static_cast<uint32_t>(owner_->GetCharacterId()) & static_cast<uint32_t>(PackedIdUtil::kOwnerMask),
           GetTargetBounds(),
           GetFacing(),
           GetReachDistance() * GetReachDistance(),
           GetAimLineDistance() * GetAimLineDistance(),
           GetEdgeAngle(),
           OrderKey::MaxValue(),
           nullptr,
           0,
           0};
  // The major part is the same for every candidate, so the score alone decides between them.
  const int16_t major = retrieveOperation_.GetMajor();
  Search* sp = &s;
  context->ForEachWorldObject([sp, major](battle::IWorldObject* object) {
    if (!object) return;
    const uint64_t id = object->GetId().value;
    if (PackedIdUtil::GetKind(id) != sp->kind || PackedIdUtil::GetOwner(id) != sp->owner) return;
    const auto* retrievable = dynamic_cast<const IRetrievable*>(object);
    const engine::Ref<engine::Transform> transform = retrievable ? retrievable->GetRetrieveTransform() : nullptr;
    if (!transform) return;
    // Counted before the reach test, so a device of the right kind and owner counts even when it
    // turns out to be too far away.
    ++sp->queries;
    if (!world::PhysicsQuery::IsTargetInReach(sp->eye, sp->direction, *transform, sp->bounds, sp->facing, sp->reachSq,
                                              sp->lineSq, sp->edge))
      return;
    const engine::Vector3 position = transform->position();
    if (!world::PhysicsQuery::HasLineOfSight(sp->eye, position)) return;
    const world::ReachCandidate d = world::PhysicsQuery::GetRayPointDistance(sp->eye, sp->direction, position);
    const int32_t score = WeightedSum::Compute(d.lineDistanceSq, d.distanceSq);
    const OrderKey key{major, score};
    // The comparison is strict: with scores 40, 25 and 25 in walk order, the second candidate is
    // kept and the third does not replace it.
    if (key < sp->best) {
      sp->best = key;
      sp->target = object;
      sp->score = score;
    }
  });
  reachQueries_ += s.queries;
  retrieveTarget_ = s.target;
  return retrieveTarget_ != nullptr;
}

void ThrownDeviceController::BeginRetrieve() {
  if (retrieveState_) retrieveState_->RequestEnter();
}

void ThrownDeviceController::OnRelease() {
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  // The aim is read at the release and captured by value for the spawn report; without a character
  // it falls back to the forward vector.
  const engine::Vector3 direction = c ? c->GetAimDirection() : engine::Vector3::forward();
  ThrowController::SpawnProjectile(
      *this, GetObjectKind(),
      [this, direction](const engine::Vector3& position, const engine::Vector3& euler, ecs::PackedId id) {
        requests_->ReportSpawn(id, position, euler, direction);
      });
}

// ---- retrieve ----

void ObjectRetrieveState::RequestEnter() {
  LocalCharacterAgent* agent = Owner();
  EquipmentController* controller = GetController();
  if (!agent || !controller) return;
  Equipment& item = controller->GetItem();
  // Set before the switch begins, so that OnSwitched finds it even if the agent calls back from
  // inside BeginSwitch.
  asked_ = true;
  agent->BeginSwitch([this] { OnSwitched(); }, this, agent->GetActivePair(&item).Second, 1);
}

void ObjectRetrieveState::OnSwitched() {
  EquipmentController* controller = GetController();
  if (!controller || !asked_) return;
  asked_ = false;
  // The switch was given this state and may already have entered it; the check avoids entering
  // twice.
  if (controller->GetStateMachine().GetCurrent() != this) Enter();
  const ecs::PackedId id = GetTargetId();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::IWorldObject* object = context && id != ecs::PackedId{} ? context->FindWorldObject(id) : nullptr;
  // The object can leave the battle during the switch. Then nothing is sent or played, and the
  // state ends without the timer.
  if (!object) {
    Finish();
    return;
  }
  DeviceRequests* requests = GetRequests();
  if (requests) {
    requests->Retrieve(id);
    OnRetrieveSent();
  }
  battle::CommandCenter::Deactivate(&controller->GetItem());
  LocalCharacterAgent* agent = Owner();
  if (Character* c = agent ? agent->GetCharacterRef() : nullptr)
    battle::CommandCenter::PlayActionWith(c, ThrownDeviceController::kRetrieveAction, ThrownDeviceController::kRetrieveTime,
                                          1.0f);
  if (requests) requests->ReportAction(ThrownDeviceController::kRetrieveAction, ThrownDeviceController::kRetrieveTime, 1.0f);
  if (auto* handler = dynamic_cast<IRetrieveHandler*>(object)) {
    handler->OnRetrieved();
  } else {
    Log::ErrorFormat("ObjectRetrieveState: object {0} takes no retrieve notice; it is taken back untold", id.value);
  }
  // OnUpdate advances this timer, so the 0.667 s pass only while the state is being updated.
  BattleTimer::Start(timer_, std::nullopt, ThrownDeviceController::kRetrieveTime)->OnComplete([this] {
    BattleTimer::Stop(timer_);
    Finish();
  });
}

// Reached from the timer or directly from OnSwitched. A missing controller, stowed state or agent
// skips its own step, while Done is triggered in either case.
void ObjectRetrieveState::Finish() {
  if (EquipmentController* controller = GetController()) {
    if (ActionState* stowed = controller->GetDefaultState()) stowed->RequestEnter();
  }
  GetHandlers().Trigger(TransitionTrigger::Done);
  if (LocalCharacterAgent* agent = Owner()) agent->SwitchToSlotEquipment(1, {});
}

void ObjectRetrieveState::OnUpdate() {
  ActionState::OnUpdate();
  if (timer_) timer_->Update();
}

void ObjectRetrieveState::OnExit() {
  ActionState::OnExit();
  // Leaving the state early stops the timer here, before it has run its length.
  BattleTimer::Stop(timer_);
}

// The id is fixed now because later searches may choose another device while the hands switch.
// With no target the id stays at its default, and the switch still runs but ends in Finish.
void ThrownDeviceRetrieveState::RequestEnter() {
  auto* controller = dynamic_cast<ThrownDeviceController*>(GetController());
  battle::IWorldObject* target = controller ? controller->GetRetrieveTarget() : nullptr;
  targetId_ = target ? target->GetId() : ecs::PackedId{};
  ObjectRetrieveState::RequestEnter();
}

void ThrownDeviceRetrieveState::OnRetrieveSent() {
  const auto* controller = dynamic_cast<const ThrownDeviceController*>(GetController());
  if (controller) ++ThrownDeviceController::GetTally(controller->GetObjectKind()).retrieved;
}

DeviceRequests* ThrownDeviceRetrieveState::GetRequests() const {
  auto* controller = dynamic_cast<ThrownDeviceController*>(GetController());
  // Null under any other controller type, which makes OnSwitched skip the request and the action
  // report.
  return controller ? &controller->GetRequests() : nullptr;
}

}  // namespace kestrel::character
