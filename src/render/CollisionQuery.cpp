/*
 * Answers two yes-or-no physics questions: whether a capsule touches anything on a layer mask, and
 * whether a point belongs to a collider.
 */
#include "render/CollisionQuery.h"

#include <span>

#include "core/Log.h"
#include "core/PooledArray.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace kestrel::render {

bool CollisionQuery::CapsuleOverlaps(int32_t layerMask, int capacity, engine::Vector3 start, engine::Vector3 end,
                                     float radius) {
  if (capacity < 1) return false;
  const engine::Vector3 d = end - start;
  engine::Vector3 p0 = start + d * 0.5f;
  engine::Vector3 p1 = p0;
  if (!(d.sqrMagnitude() < radius * radius)) {
    const engine::Vector3 u = d.normalized();
    // The physics call takes the centres of the end spheres, so both ends move inward by the
    // radius: from y 0 to y 2 with radius 0.5 the centres are at 0.5 and 1.5.
    p0 = start + u * radius;
    p1 = end - u * radius;
  }
  PooledArray<engine::Ref<engine::Collider>> buffer = PooledArray<engine::Ref<engine::Collider>>::Create(capacity);
  // The span limits the query to the requested number of entries. Only the count is used, so one
  // hit is enough.
  const std::span<engine::Ref<engine::Collider>> results(buffer.AsArray().data(), static_cast<size_t>(capacity));
  return engine::Physics::OverlapCapsuleNonAlloc(p0, p1, radius, results, layerMask,
                                                 engine::QueryTriggerInteraction::UseGlobal) > 0;
}

bool CollisionQuery::ContainsPoint(const engine::Collider* collider, engine::Vector3 point) {
  if (!collider) {
    Log::Error("CollisionQuery.ContainsPoint: no collider");
    return false;
  }
  const engine::Vector3 closest = collider->ClosestPoint(point);
  // Compared without tolerance: a point just outside the surface has a different closest point and
  // counts as outside.
  return closest.x == point.x && closest.y == point.y && closest.z == point.z;
}

}  // namespace kestrel::render
