/*
 * Adapts a car to what the drone controller and the battle camera ask for. Calls are forwarded to
 * the car or to the command facade, and no state is kept here. The car is held by reference, so it
 * has to outlive this object.
 */
#include "world/objects/ScoutDrone.h"

#include "battle/commands/CommandCenter.h"
#include "config/tables/battle_tables.gen.h"
#include "world/objects/SceneItem.h"

namespace kestrel::world {

ecs::PackedId ScoutDrone::GetCarId() const { return car_.GetId(); }
bool ScoutDrone::IsInteractable() const { return car_.IsInteractable(); }
bool ScoutDrone::IsDestroyed() const { return car_.IsDestroyed(); }
engine::Vector3 ScoutDrone::GetCarPosition() const { return car_.GetPosition(); }

bool ScoutDrone::CanRetrieve(int32_t characterId, engine::Vector3 eye, engine::Vector3 aim) const {
  return car_.CanRetrieve(characterId, eye, aim);
}

void ScoutDrone::PlaceAt(const engine::Vector3& position, const engine::Quaternion& rotation) {
  battle::CommandCenter::SetPosition(&car_, position);
  // The position is sent first, so a stored car comes out at its new place; a car that is already
  // out only gets the new pose.
  if (!car_.IsInteractable()) car_.Activate(car_.GetActivationValue());
  battle::CommandCenter::SetRotation(&car_, rotation);
  // Body and aim receive the same rotation.
  battle::CommandCenter::SetAimRotation(&car_, rotation);
}

void ScoutDrone::StartMotion() { car_.TakeLocalControl(SceneItem::kModeA); }
void ScoutDrone::Launch() { car_.Launch(); }
void ScoutDrone::SetLaunchVelocity(const engine::Vector3& velocity) { car_.SetLocalVelocity(velocity); }

float ScoutDrone::GetLaunchSpeed() const {
  const config::ThrowableRow* row = car_.GetThrowableRow();
  return row ? row->GetColumn9() : 0;
}

engine::Vector3 ScoutDrone::GetFocusPosition() const { return car_.GetPosition(); }
engine::Quaternion ScoutDrone::GetFocusRotation() const { return car_.GetRotation(); }
int ScoutDrone::GetFocusViewValue() const { return static_cast<int>(car_.GetViewValue()); }

void ScoutDrone::TakeBack() { car_.Deactivate(); }

}  // namespace kestrel::world
