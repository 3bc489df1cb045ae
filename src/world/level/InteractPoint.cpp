/*
 * Tests whether a point can be worked on from the eye and aim, and derives the standing pose from
 * one shared choice of side, so position and rotation agree.
 */
#include "world/level/InteractPoint.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "world/level/BodyTrigger.h"

namespace kestrel::world {

bool InteractPoint::IsInReach(engine::Vector3 position, engine::Vector3 eye, engine::Vector3 aim) const {
  (void)position;
  const engine::Vector3 v = transform()->position() - eye;
  if (v.sqrMagnitude() > reach * reach) return false;
  // Closer than 0.1 mm the direction has no meaningful angle, so the point counts as in reach.
  return v.sqrMagnitude() < 1e-8f || engine::Vector3::Angle(v, aim) <= maxAngle;
}

void InteractPoint::Start() {
  // Each box gets its own volume.
  for (const engine::Ref<engine::BoxCollider>& box : gameObject()->GetComponents<engine::BoxCollider>())
    MakeBodyTrigger(*gameObject()->AddComponent<battle::BoundsVolume>(), box);
}

engine::Vector3 InteractPoint::FacingSide(const engine::Quaternion& aim) const {
  engine::Vector3 normal = transform()->rotation() * engine::Vector3(0, 0, 1);
  normal.y = 0;
  // A face pointing straight up or down has no level normal left; world z replaces it.
  normal = normal.sqrMagnitude() > 1e-8f ? normal.normalized() : engine::Vector3(0, 0, 1);
  // Looking along the normal means standing behind the face.
  return engine::Vector3::Dot(aim * engine::Vector3(0, 0, 1), normal) > 0 ? normal * -1.0f : normal;
}

engine::Quaternion InteractPoint::GetOperateRotation(const engine::Quaternion& aim) const {
  return engine::Quaternion::LookRotation(FacingSide(aim) * -1.0f);
}

engine::Vector3 InteractPoint::GetOperatePosition(const engine::Quaternion& aim) const {
  // With normal +z and an aim along +z, the character stands 0.6 toward -z and looks along +z.
  return transform()->position() + FacingSide(aim) * standOff;
}

}  // namespace kestrel::world
