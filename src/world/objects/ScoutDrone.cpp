#include "world/objects/DroneCar.h"

#include "battle/commands/CommandCenter.h"
#include "config/tables/battle_tables.gen.h"
#include "world/objects/SceneItem.h"

namespace kestrel::world {

ecs::PackedId DroneCar::GetCarId() const { return car_.GetId(); }
bool DroneCar::IsInteractable() const { return car_.IsInteractable(); }
bool DroneCar::IsDestroyed() const { return car_.IsDestroyed(); }
engine::Vector3 DroneCar::GetCarPosition() const { return car_.GetPosition(); }

bool DroneCar::CanRetrieve(int32_t characterId, engine::Vector3 eye, engine::Vector3 aim) const {
  return car_.CanRetrieve(characterId, eye, aim);
}

void DroneCar::PlaceAt(const engine::Vector3& position, const engine::Quaternion& rotation) {
  battle::CommandCenter::SetPosition(&car_, position);
  if (!car_.IsInteractable()) car_.Activate(car_.GetActivationValue());
  battle::CommandCenter::SetRotation(&car_, rotation);
  battle::CommandCenter::SetAimRotation(&car_, rotation);
}

void DroneCar::StartMotion() { car_.TakeLocalControl(SceneItem::kModeA); }
void DroneCar::Launch() { car_.Launch(); }
void DroneCar::SetLaunchVelocity(const engine::Vector3& velocity) { car_.SetLocalVelocity(velocity); }

float DroneCar::GetLaunchSpeed() const {
  const config::ThrowableRow* row = car_.GetThrowableRow();
  return row ? row->GetColumn9() : 0;
}

void DroneCar::TakeBack() { car_.Deactivate(); }

}  // namespace kestrel::world
