#include "world/RigidbodyUtil.h"

#include "engine/Transform.h"
#include "world/PhysicsStepper.h"

namespace kestrel::world {

void RigidbodyUtil::SetPhysical(const engine::Ref<engine::Rigidbody>& body, bool physical) {
  if (!body) return;
  PhysicsStepper& stepper = PhysicsStepper::GetInstance();
  if (physical) {
    stepper.AddHolder(body.get());
    body->SetIsKinematic(false);
    body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
    body->SetDetectCollisions(true);
  } else {
    stepper.RemoveHolder(body.get());
    body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Discrete);
    body->SetIsKinematic(true);
    body->SetDetectCollisions(false);
  }
}

bool RigidbodyUtil::IsPhysical(const engine::Ref<engine::Rigidbody>& body) { return body && !body->isKinematic(); }

void RigidbodyUtil::Place(const engine::Ref<engine::Rigidbody>& body, engine::Vector3 position,
                          engine::Quaternion rotation, engine::Vector3 velocity) {
  if (!body) return;
  // Registered first: the first holder spends the time gathered under coarse steps, and that time passed
  // before this pose. Spent after it, a body laid at rest could fall a third of a second in one step, far
  // enough to pass through the floor under it.
  PhysicsStepper::GetInstance().AddHolder(body.get());
  body->SetPosition(position);
  body->SetRotation(rotation);
  body->SetVelocity(velocity);
  if (engine::Ref<engine::Transform> t = body->transform()) t->SetPositionAndRotation(position, rotation);
}

}  // namespace kestrel::world
