/*
 * Tests world points against the level's box volumes and finds the volume at a point. FindAt runs
 * Holds on the volumes the player finds and keeps the one with the nearest origin, so a point in
 * two overlapping volumes still gives one answer.
 */
#include "world/level/MountVolume.h"

#include <cmath>

#include "engine/Player.h"
#include "engine/Transform.h"

namespace kestrel::world {

std::unique_ptr<engine::Component> MountVolume::Clone() const {
  auto copy = std::make_unique<MountVolume>();
  copy->data = data;  // a copy starts without an occupant
  return copy;
}

bool MountVolume::Holds(const engine::Vector3& point) const {
  const engine::Ref<engine::Transform> own = transform();
  if (!own) return false;
  const engine::Vector3 local = own->InverseTransformPoint(point);
  constexpr float kSlack = 0.01f;
  // With a width of 2, local x passes up to 1.01 either way. Height is not halved: a height of 1
  // reaches 1.01 both up and down.
  return std::fabs(local.x) <= data.size.x * 0.5f + kSlack && std::fabs(local.z) <= data.size.z * 0.5f + kSlack &&
         std::fabs(local.y) <= data.size.y + kSlack;
}

engine::Ref<MountVolume> MountVolume::FindAt(const engine::Vector3& point) {
  engine::Ref<MountVolume> best;
  float bestDistance = 0;
  for (const engine::Ref<MountVolume>& volume : engine::Player::Current().FindObjectsOfType<MountVolume>()) {
    if (!volume || !volume->Holds(point)) continue;
    const float distance = (volume->transform()->position() - point).sqrMagnitude();
    // Squared distances are enough for comparing; on a tie the volume found first stays.
    if (!best || distance < bestDistance) best = volume, bestDistance = distance;
  }
  return best;
}

}  // namespace kestrel::world
