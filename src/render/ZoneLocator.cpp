/*
 * Resolves a point to one level zone in a single pass over the container's children, keeping the
 * nearest match so far, so overlapping zones still give one id.
 */
#include "render/ZoneLocator.h"

#include <limits>

#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"

namespace kestrel::render {

int32_t ZoneLocator::FindZoneId(const engine::Component* root, engine::Vector3 point) {
  if (!root || !root->transform()) {
    Log::Error("ZoneLocator.FindZoneId: no root");
    return kNoZone;
  }
  const engine::Ref<engine::Transform> zones = root->transform()->Find(kContainerName);
  if (!zones) return kNoZone;
  int32_t result = kNoZone;
  float best = std::numeric_limits<float>::max();
  for (int i = 0; i < zones->childCount(); ++i) {
    const engine::Ref<engine::Transform> child = zones->GetChild(i);
    if (!child) continue;
    const engine::Ref<engine::Collider> box = child->GetComponent<engine::Collider>();
    if (!box || !box->bounds().Contains(point)) continue;
    const float d = engine::Vector3::Distance(point, child->position());
    // The negated test keeps the earlier child on equal distances and also drops a NaN distance.
    // With containing zones at 4, 2 and 2, the second child replaces the first and the third is
    // skipped.
    if (!(d < best)) continue;
    best = d;
    const engine::Ref<LevelZone> zone = child->GetComponent<LevelZone>();
    result = zone ? zone->id : kNoZone;
  }
  return result;
}

}  // namespace kestrel::render
