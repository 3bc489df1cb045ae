/*
 * Caches an anchor's pose and climb points, adds body triggers for its boxes and judges whether a
 * character faces the right way to climb.
 */
#include "world/level/TraversalAnchor.h"

#include <algorithm>
#include <cmath>

#include "battle/util/BoundsVolume.h"
#include "world/level/BodyTrigger.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "settings/BattleSettings.h"

namespace kestrel::world {

using engine::Vector3;

void TraversalAnchor::Setup() {
  engine::Ref<engine::Transform> t = transform();
  rotation_ = t->rotation();
  const auto& traversal = settings::BattleSettings::GetInstance().TraversalGroup;
  const float d = traversal.AnchorDistance;
  // The points are cached in world space, so moving the object afterwards leaves them behind until
  // Setup runs again.
  basePoint_ = t->TransformPoint(Vector3(0, 0, -d));
  raisedPoint_ = t->TransformPoint(Vector3(0, height, -d));
  exitPoint_ = t->TransformPoint(Vector3(0, height, -d) + traversal.AnchorOffset);
  for (const engine::Ref<engine::BoxCollider>& box : gameObject()->GetComponents<engine::BoxCollider>()) {
    engine::Ref<battle::BoundsVolume> trigger = gameObject()->AddComponent<battle::BoundsVolume>();
    MakeBodyTrigger(*trigger, box);
  }
}

void TraversalAnchor::Start() {
  Setup();
}

bool TraversalAnchor::IsEntryAngleValid(Vector3 direction, const engine::Ref<engine::Collider>& collider) const {
  // From the upper side the expected direction points back and 45 degrees down; from the lower
  // side it is the anchor's forward.
  const Vector3 facing =
      IsOwnCollider(collider) ? rotation_ * Vector3(0, -1, -1).normalized() : rotation_ * Vector3(0, 0, 1);
  // Rounding can push the dot product just over 1, where acos gives NaN and a perfectly aligned
  // character would be refused.
  const float c = std::clamp(Vector3::Dot(facing, direction), -1.0f, 1.0f);
  const float angle = std::acos(c) * 57.29578f;
  return angle < settings::BattleSettings::GetInstance().TraversalGroup.MaxEntryAngle();
}

bool TraversalAnchor::IsOwnCollider(const engine::Ref<engine::Collider>& collider) const {
  return collider == ownCollider;
}

std::unique_ptr<engine::Component> TraversalAnchor::Clone() const {
  return std::unique_ptr<engine::Component>(new TraversalAnchor(*this));
}

}  // namespace kestrel::world
