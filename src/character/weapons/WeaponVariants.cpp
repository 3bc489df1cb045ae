/*
 * Fills the state tables of two gun controllers, supplies states for a mounted gun and ties item
 * classes to their controllers. A mounted gun is taken up for a timed wait and then held in the
 * aim state, to which its after-reload state returns. The configured controller adds ready, strike
 * and draw states, and fires either a launched object or a hitscan shot. RegisterWeaponControllers
 * needs the item classes to be registered already, since it changes only those it finds.
 */
#include "character/weapons/WeaponVariants.h"

#include <typeinfo>

#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/ItemClasses.h"
#include "character/core/WeaponItem.h"
#include "character/weapons/MeleeController.h"
#include "character/weapons/OperateController.h"
#include "character/items/StandardStates.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/equipment_tables.gen.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

namespace {
constexpr int kAimColumn = 5, kExtraAColumn = 6, kStrikeColumn = 11, kTimedColumn = 18;

WeaponController& AsWeapon(EquipmentController* controller) {
  auto* w = dynamic_cast<WeaponController*>(controller);
  if (!w) throw std::bad_cast();
  return *w;
}

}  // namespace

// ---- controllers ----

void MountedWeaponController::SetupStates() {
  // The base setup runs first, so that the states set below replace those it may have put in the
  // same places.
  WeaponController::SetupStates();
  SetAimState(CreateStateFromColumn<ContinuousAimState>(kAimColumn));
  SetPrimaryState(CreateStateFromColumn<MountedTakeUpState>(kEquipColumn));
  SetDefaultState(AddState<WeaponPutAwayState>(nullptr));
}

// Made at the first request and kept, so later reloads enter the same state object.
ActionState* MountedWeaponController::GetReloadState() {
  if (!reloadState_) reloadState_ = CreateStateFromColumn<AimReturnPhaseState0>(kTimedColumn);
  return reloadState_;
}

ActionState* MountedWeaponController::GetAfterReloadState() {
  if (!afterReloadState_) afterReloadState_ = CreateStateFromColumn<AimReturnPhaseState12>(kTimedColumn);
  return afterReloadState_;
}

void ConfiguredWeaponController::OnFired(int32_t fireKind) {
  // A launcher's round leaves as its own object: the launch request, then the launched object.
  if (auto* launcher = dynamic_cast<LauncherItem*>(&GetItem())) {
    ecs::PackedId id;
    FireProjectile(*launcher, id);
    return;
  }
  FireHitscan(fireKind);
}

// Uses the same cast as OnFired, so that a kind other than 0 is given exactly for the items that
// fire a launched object.
int32_t ConfiguredWeaponController::GetProjectileObjectKind() const {
  return dynamic_cast<const LauncherItem*>(&GetItem()) ? kLaunchedObjectKind : 0;
}

void ConfiguredWeaponController::SetupStates() {
  WeaponController::SetupStates();
  SetAimState(CreateStateFromColumn<WeaponAimState>(kAimColumn));
  SetExtraStateA(CreateStateFromColumn<PlainActionState>(kExtraAColumn));
  SetPrimaryState(CreateStateFromColumn<EquipState>(kEquipColumn));
  SetStateSlotC(CreateStateFromColumn<WeaponReadyState>(kReadyColumn));
  // One strike object serves as extra state and as cancel state, so input 7 in the ready, aim and
  // transition states starts a strike.
  ActionState* strike = CreateStateFromColumn<WeaponStrikeState>(kStrikeColumn);
  SetExtraStateB(strike);
  SetCancelState(strike);
  SetDefaultState(AddState<WeaponPutAwayState>(nullptr));
  SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
}

// ---- take-up ----

WeaponController& MountedTakeUpState::Weapon() const { return AsWeapon(GetController()); }

// The wait is the product of the timing pair, which depends on the item put away before: (0.8,
// 0.5) gives 0.4 seconds. The character action gets the same pair, so it matches the timer.
void MountedTakeUpState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  LocalCharacterAgent* agent = Owner();
  Equipment& item = GetController()->GetItem();
  const Equipment* from = agent ? agent->GetSwitchTarget().Previous : nullptr;
  const engine::Vector2 timing = item.GetTimingPair(from, immediate_ ? 1.0f : 0.0f);
  battle::CommandCenter::SetActive(&item, true);
  if (Character* c = agent ? agent->GetCharacterRef() : nullptr)
    battle::CommandCenter::PlayAction(c, 3, {timing.x, timing.y});
  if (agent) agent->SignalMoveStateIfIdle();
  BattleTimer::Start(timer_, std::nullopt, timing.x * timing.y)->OnComplete([this] { Complete(); });
}

void MountedTakeUpState::OnUpdate() {
  ActionState::OnUpdate();
  if (timer_) timer_->Update();
}

// A take-up broken off must not complete later and pull the gun into the aim.
void MountedTakeUpState::OnExit() { BattleTimer::Stop(timer_); }

// The aim is entered before the callback runs, so the callback finds the take-up finished. It runs
// even if there is no aim state, and from a copy, so that it may replace completion_.
void MountedTakeUpState::Complete() {
  BattleTimer::Stop(timer_);
  if (ActionState* aim = Weapon().GetAimState()) aim->Enter();
  if (std::function<void()> done = completion_) done();
}

// ---- continuous aim ----

void ContinuousAimState::OnEnter(ActionState* previous) {
  WeaponAimState::OnEnter(previous);
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
    sender->SendActionStateVec(0, {});
}

// AllowsReload holds back only the automatic reload; input 4 asks CanReload alone.
bool ContinuousAimState::NeedsReload() const { return Weapon().NeedsReload() && AllowsReload(); }

// Goes to the controller's reload state in every case, with no refill as an alternative.
void ContinuousAimState::EnterReloadOrRefill() {
  if (ActionState* s = Weapon().GetReloadState()) s->Enter();
}

void ContinuousAimState::EnterReloadState() {
  if (ActionState* s = Weapon().GetReloadState()) s->Enter();
}

// All three fire codes pull the trigger, as the gun is already aimed. The aim switch and the quick
// action fall to the default, so input neither lowers the aim nor starts a strike.
void ContinuousAimState::HandleInput(int32_t code, const std::any&) {
  WeaponController& w = Weapon();
  switch (code) {
    case 0:
      w.ReleaseTrigger();
      break;
    case 1:
    case 2:
    case 3:
      w.PullTrigger();
      break;
    case 4:
      if (w.CanReload()) EnterReloadState();
      break;
    default:
      break;
  }
}

// ---- states that return to the aim ----

void AimReturnPhaseState12::OnTimeout() {
  // Takes the place of the base's way to ready, a state the mounted controller does not set up.
  if (ActionState* aim = Weapon().GetAimState()) aim->Enter();
}


}  // namespace kestrel::character

namespace kestrel::character {

void RegisterWeaponControllers() {
  // Registers a copy of the found class with only its controller maker changed, so its other
  // settings stay. A stem that is not found is passed over silently.
  const auto controller = [](const char* stem, auto make) {
    const ItemClass* found = ItemClasses::Find(stem);
    if (!found) return;
    ItemClass c = *found;
    c.MakeController = make;
    ItemClasses::Register(std::move(c));
  };
  const auto configured = [](LocalCharacterAgent& a, Equipment& i) -> std::unique_ptr<EquipmentController> {
    return std::make_unique<ConfiguredWeaponController>(a, i);
  };
  for (const char* stem : {"Rifle", "Linked", "Launcher"}) controller(stem, configured);
  controller("AltWeapon", [](LocalCharacterAgent& a, Equipment& i) -> std::unique_ptr<EquipmentController> {
    return std::make_unique<MeleeController>(a, i);
  });
  controller("Operator", [](LocalCharacterAgent& a, Equipment& i) -> std::unique_ptr<EquipmentController> {
    return std::make_unique<OperateController>(a, i);
  });
}

}  // namespace kestrel::character
