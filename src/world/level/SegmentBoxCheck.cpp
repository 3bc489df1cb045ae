/*
 * Tests a character's way through an opening with overlap queries: one oriented box along the
 * path, then a standing capsule at the landing.
 */
#include "world/level/SegmentBoxCheck.h"

#include "engine/Quaternion.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"

namespace kestrel::world {

using engine::Physics;
using engine::Quaternion;
using engine::Vector3;

bool SegmentBoxCheck::IsBlocked(Vector3 start, Vector3 end, int layerMask, float radius, float height,
                                float widthFactor) {
  const Vector3 center = (start + end) * 0.5f + Vector3(0, height * 0.5f, 0);
  const Quaternion orientation = Quaternion::LookRotation(end - start, Vector3::up());
  // Measured in the box's own frame, where z runs along the segment: a level segment 4 long gives
  // 2.
  const float halfLength = (Quaternion::Inverse(orientation) * (end - center)).z;
  return Physics::CheckBox(center + Vector3(0, 0.01f, 0), Vector3(radius * widthFactor, height * 0.5f, halfLength),
                           orientation, layerMask, Physics::QTI::Ignore);
}

bool SegmentBoxCheck::IsVaultPathClear(const OpeningJumpPath& path, Vector3 position, int layerMask) {
  const auto& settings = settings::BattleSettings::GetInstance();
  const float r = settings.ControllerRadius;
  // Lifted to the entry's height, so a body standing lower or higher does not tilt the box.
  const Vector3 from(position.x, path.entry.y, position.z);
  const Vector3 to = path.startOnly ? path.entry : Vector3(path.landing.x, path.exit.y, path.landing.z);
  if (IsBlocked(from, to, layerMask, r, settings.VaultSettings.SweepHeight, kWidthFactor)) return false;
  if (path.startOnly) return true;
  // The capsule's ends are sphere centres, one radius in from feet and head: radius 0.3 and height
  // 1.8 give 0.3 and 1.5 above the landing.
  const Vector3 low(path.landing.x, path.landing.y + r, path.landing.z);
  const Vector3 high(path.landing.x, path.landing.y + settings.StandHeight - r, path.landing.z);
  return !Physics::CheckCapsule(low, high, r, layerMask, Physics::QTI::Ignore);
}

}  // namespace kestrel::world
