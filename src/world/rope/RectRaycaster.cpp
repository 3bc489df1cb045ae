/*
 * Solves a ray against the rectangle's plane, then limits the hit by its offset from the centre
 * along world up and along the horizontal side axis.
 */
#include "world/rope/RectRaycaster.h"

#include "engine/Mathf.h"

namespace kestrel::world {

using engine::Vector3;

float RectRaycaster::IntersectRayDistance(const RectPlane& rect, Vector3 origin, Vector3 direction) {
  const float den = Vector3::Dot(direction, rect.normal);
  if (engine::Mathf::Approximately(den, 0.0f)) return -1.0f;
  // With normal (0, 0, 1) and distance -5, a ray from (0, 0, 0) along (0, 0, 2) gives -(0 - 5) / 2
  // = 2.5, so t counts direction lengths, not units.
  return -(Vector3::Dot(origin, rect.normal) + rect.distance) / den;
}

bool RectRaycaster::RaycastRect(const RectPlane& rect, Vector3& hit, Vector3 origin, Vector3 direction) {
  const float t = IntersectRayDistance(rect, origin, direction);
  if (t <= 0) {
    hit = Vector3(0, 0, 0);
    return false;
  }
  hit = origin + direction * t;
  const Vector3 l = hit - rect.centre;
  const float up = Vector3::Dot(l, Vector3::up());
  if (up > rect.height / 2 || up < -rect.height / 2) return false;
  const float side = Vector3::Dot(l, Vector3::Cross(Vector3::up(), rect.normal));
  return side <= rect.width / 2 && side >= -rect.width / 2;
}

}  // namespace kestrel::world
