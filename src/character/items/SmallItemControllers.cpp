/*
 * Holds the working parts of three small item controllers: a stowed/active toggle, a link that is
 * cleared when its object goes, and a thrown sensor. The toggle's states set the item's active
 * flag as they are entered. The link controller listens for despawn events until it is released.
 * The sensor takes its reach from the settings, wires its throw states together and reports the
 * spawned projectile with the aim of the release.
 */
#include "character/items/SmallItemControllers.h"

#include <utility>

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/ThrowController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
using battle::CommandCenter;
using IdHandler = battle::ContextEvent<ecs::PackedId>::HandlerType;

// Asked anew on each call, so the sensor getters hold no copies of the settings.
const settings::BattleSettings::RetrieveGroup& Reach() {
  return settings::BattleSettings::GetInstance().RetrieveSettings;
}
}  // namespace

// ---- toxin removal ----

RemoveToxinController::RemoveToxinController(LocalCharacterAgent& owner, Equipment& item)
    : EquipmentController(owner, item) {
  // Both states use the same column; only their classes make them behave differently.
  activeState_ = CreateStateFromColumn<RemoveToxinActiveState>(kStateColumn);
  SetDefaultState(CreateStateFromColumn<RemoveToxinStowedState>(kStateColumn));
}

void RemoveToxinActiveState::OnEnter(ActionState*) {
  if (EquipmentController* c = GetController()) CommandCenter::SetActive(&c->GetItem(), true);
}

void RemoveToxinStowedState::OnEnter(ActionState* previous) {
  TimedActionState::OnEnter(previous);
  // The base entry also clears the flag, but returns early when there is no owner; this call
  // covers that case.
  if (EquipmentController* c = GetController()) CommandCenter::SetActive(&c->GetItem(), false);
}

void RemoveToxinStowedState::HandleInput(int32_t code, const std::any& argument) {
  TimedActionState::HandleInput(code, argument);
  if (code != 12) return;
  auto* c = dynamic_cast<RemoveToxinController*>(GetController());
  // The base has handled the input by now, and entering the other state is the last step, so
  // nothing here runs after the change.
  if (c && c->GetActiveState()) c->GetActiveState()->Enter();
}

// ---- linked object ----

LinkedObjectController::LinkedObjectController(LocalCharacterAgent& owner, Equipment& item)
    : EquipmentController(owner, item), despawns_(IdHandler::Bind<&LinkedObjectController::OnObjectEvent>(*this)) {}

void LinkedObjectController::Release() {
  // Unsubscribed first, so no despawn event arrives while the base is releasing.
  despawns_.Release();
  EquipmentController::Release();
}

void LinkedObjectController::OnObjectEvent(ecs::PackedId id) {
  // The context may forget an object before it reports it gone, so the event is matched against the
  // item's own link rather than against the objects the context still knows.
  const ecs::PackedId linked = item_.GetLinkedObjectId();
  // Zero stands for no link and must not match an event. With a link of 42, event 42 clears it and
  // event 41 is ignored.
  if (linked.value != 0 && id == linked) CommandCenter::SetLinkedObject(&item_, ecs::PackedId());
}

// ---- sensor device ----

float SensorDeviceController::GetReachDistance() const { return Reach().MaxDistance; }
float SensorDeviceController::GetAimLineDistance() const { return Reach().MaxSightDistance; }
engine::Bounds SensorDeviceController::GetTargetBounds() const { return {{0, 0, 0}, Reach().BoxSize}; }
float SensorDeviceController::GetEdgeAngle() const { return Reach().EdgeAngle; }

// The cycle is throw, return, default state, each step on Done. Source states are checked before
// use, so an absent one adds no transition.
void SensorDeviceController::SetupTransitions() {
  ActionState* primary = GetPrimaryState();
  ActionState* ready = GetStateSlotC();
  if (primary) ScheduleStateCall(*primary, throwState_, TransitionTrigger::Updated, 0);
  if (ready) ScheduleStateCall(*ready, throwState_, TransitionTrigger::Updated, 0);
  if (throwState_) Forward(*throwState_, returnState_, TransitionTrigger::Done);
  if (returnState_) Forward(*returnState_, GetDefaultState(), TransitionTrigger::Done);
  if (primary) Forward(*primary, ready, TransitionTrigger::Done);
}

void SensorDeviceController::OnRelease() {
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  // Captured by value, so the report carries the aim at the release; without a character it is
  // plain forward.
  const engine::Vector3 direction = c ? c->GetAimDirection() : engine::Vector3::forward();
  ThrowController::SpawnProjectile(
      *this, kLaunchedKind,
      [this, direction](const engine::Vector3& position, const engine::Vector3& euler, ecs::PackedId id) {
        GetRequests().ReportSpawn(id, position, euler, direction);
      });
}

}  // namespace kestrel::character
