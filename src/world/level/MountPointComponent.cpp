/*
 * Tells whether a viewer can mount an object at this point or take back the one there. Both
 * queries share the reach and angle test in Sees; an installed device rules out the first and is
 * required for the second.
 */
#include "world/level/MountPointComponent.h"

#include <cmath>

#include "character/items/MountedObject.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/SerializedFields.h"
#include "engine/Transform.h"
#include "render/props/SceneProp.h"

namespace kestrel::world {

engine::Vector3 MountPointComponent::GetPosition() const { return transform()->position(); }

engine::Quaternion MountPointComponent::GetRotation() const { return transform()->rotation(); }

int32_t MountPointComponent::GetLevelPropId() const {
  // 0 stands for a point that belongs to no prop.
  const engine::Ref<render::ScenePropBase> prop = gameObject()->GetComponentInParent<render::ScenePropBase>();
  return prop ? prop->GetId() : 0;
}

bool MountPointComponent::Sees(engine::Vector3 eye, engine::Vector3 aim, float& distance, float& angle) const {
  const engine::Vector3 to = GetPosition() - eye;
  distance = to.magnitude();
  const float aimLength = aim.magnitude();
  // Too short a vector has no direction. The angle counts as 0, so a viewer right at the point is
  // not refused for its aim.
  if (distance <= 1e-5f || aimLength <= 1e-5f) {
    angle = 0;
  } else {
    // Rounding can push the quotient just past 1, where acos gives NaN and the angle test would
    // fail. For an offset of (0, 0, 2) and aim (1, 0, 1) it is about 0.707, so 45 degrees.
    const float c = engine::Mathf::Clamp(engine::Vector3::Dot(to, aim) / (distance * aimLength), -1.0f, 1.0f);
    angle = std::acos(c) * engine::Mathf::Rad2Deg;
  }
  return distance <= reach && angle <= maxAngle;
}

int32_t MountPointComponent::CollectCandidates(engine::Vector3 eye, engine::Vector3 aim,
                                               std::vector<character::MountCandidate>& out) {
  if (device_ && device_->IsInstalled()) return kHintOccupied;
  float distance = 0, angle = 0;
  if (!Sees(eye, aim, distance, angle)) return kHintOutOfReach;
  // The candidate carries a plain pointer to this point.
  out.push_back({standing ? 1 : 0, GetPosition(), GetRotation(), distance, angle, this});
  highlighted_ = true;
  return 0;
}

character::MountedObject* MountPointComponent::CheckRetrieve(engine::Vector3 eye, engine::Vector3 aim, float& score1,
                                                            float& score2) {
  if (!device_ || !device_->IsInstalled()) return nullptr;
  float distance = 0, angle = 0;
  if (!Sees(eye, aim, distance, angle)) return nullptr;
  // The angle is the first score and the distance the second; both stay untouched when null is
  // returned.
  score1 = angle;
  score2 = distance;
  return device_;
}

void RegisterMountPointComponent() {
  engine::ComponentRegistry::Register<MountPointComponent>(MountPointComponent::kTypeName);
  engine::SerializedFields::Of<MountPointComponent>(MountPointComponent::kTypeName)
      .Field("stateByte", &MountPointComponent::stateByte)
      .Field("variant", &MountPointComponent::variant)
      .Field("standing", &MountPointComponent::standing)
      .Field("reach", &MountPointComponent::reach)
      .Field("maxAngle", &MountPointComponent::maxAngle);
}

}  // namespace kestrel::world
