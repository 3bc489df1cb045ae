/*
 * Check finds a surface under the aim ray, then fits the charge's box to it. Status starts at 2,
 * becomes 1 where a surface is refused, and 0 once everything fits. ClassifySurface must run
 * before FitPlacement, because the surface kind it stores decides between the floor and the wall
 * rules. The overlap and sweep queries share static buffers, which are emptied after use so that
 * they hold no references to scene objects between calls.
 */
#include "world/level/ExplosiveInstallCheck.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/MathUtil.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "render/props/LevelMarkers.h"
#include "settings/BattleSettings.h"

namespace kestrel::world {

using engine::Physics;
using engine::Quaternion;
using engine::RaycastHit;
using engine::Vector3;

namespace {
// Compared with the y of the unit surface normal: a wall may lean about 11.5 degrees from upright
// (sine 0.2), and a floor's normal needs at least this much upward share.
constexpr float kMaxSurfaceSlope = 0.2f;
// A cosine: ground below a wall charge may tilt up to about 37 degrees from level.
constexpr float kGroundDot = 0.8f;
constexpr float kMarkerRadius = 0.33f;
constexpr float kBlockerRadius = 0.3f;

// One collider buffer and one hit buffer, reused by every call (main thread only).
std::array<engine::Ref<engine::Collider>, 16>& Colliders() {
  static std::array<engine::Ref<engine::Collider>, 16> buffer;
  return buffer;
}
std::array<RaycastHit, 128>& Hits() {
  static std::array<RaycastHit, 128> buffer;
  return buffer;
}

engine::Ref<render::DestructibleSurface> SurfaceOf(const engine::Ref<engine::GameObject>& object) {
  engine::Ref<render::DestructibleSurfaceView> view =
      object ? object->GetComponent<render::DestructibleSurfaceView>() : nullptr;
  return view ? view->surface : nullptr;
}
}  // namespace

bool ExplosiveInstallCheck::Check(const ExplosiveInstallInput& input, ExplosiveInstallResult& result) {
  result = ExplosiveInstallResult{};
  // Stays 2 for every failure that does not set its own status, such as no hit, out of reach or no
  // room.
  result.status = 2;
  Vector3 point, normal;
  if (!FindSurface(input, result, point, normal)) return false;
  if (!FitPlacement(input, result, point, normal)) return false;
  result.status = 0;
  return true;
}

bool ExplosiveInstallCheck::FindSurface(const ExplosiveInstallInput& input, ExplosiveInstallResult& result,
                                        Vector3& point, Vector3& normal) {
  point = normal = Vector3();
  RaycastHit hit;
  // This first ray also reports triggers, so the refusing object works as a trigger volume too.
  // The second ray overwrites the hit, and that one is used for the placement.
  if (Physics::Raycast(input.aimRay, hit, kMaxDistance, input.RayLayers, Physics::QTI::Collide) &&
      hit.gameObject() && hit.gameObject()->name() == kRefusingObjectName) {
    result.status = 1;
    return false;
  }
  if (!Physics::Raycast(input.aimRay, hit, kMaxDistance, input.RayLayers)) return false;
  if (!ClassifySurface(input, result, hit)) return false;
  point = hit.point;
  normal = hit.normal;
  return true;
}

bool ExplosiveInstallCheck::ClassifySurface(const ExplosiveInstallInput& input, ExplosiveInstallResult& result,
                                            const RaycastHit& hit) {
  const engine::Ref<engine::GameObject> object = hit.gameObject();
  int kind = 0;
  // The kind comes from the destructible surface if there is one, is 2 for a marker with such a
  // surface beside it, and otherwise stays 0, which still needs bit 0 in the allowed mask.
  if (engine::Ref<render::DestructibleSurface> surface = SurfaceOf(object)) {
    if (surface->IsSealed()) {
      result.status = 1;
      return false;
    }
    kind = surface->GetSurfaceType();
  } else if (engine::Ref<render::ExplosiveSurfaceMarker> marker =
                 object ? object->GetComponent<render::ExplosiveSurfaceMarker>() : nullptr) {
    auto& near = Colliders();
    // Searches around the marker's own position, not the hit point, and skips the marker's own
    // colliders: it has to touch another object that carries a destructible surface. No overlap at
    // all returns with status 2, while neighbours without such a surface give 1.
    const int count = Physics::OverlapSphereNonAlloc(marker->transform()->position(), kMarkerRadius, near,
                                                     input.RayLayers, Physics::QTI::Ignore);
    if (count == 0) return false;
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
      const engine::Ref<engine::Collider> c = near[static_cast<size_t>(i)];
      if (!c || c->gameObject() == object) continue;
      found = static_cast<bool>(SurfaceOf(c->gameObject()));
    }
    std::fill(near.begin(), near.end(), nullptr);
    if (!found) {
      result.status = 1;
      return false;
    }
    kind = 2;
  }
  // The range test comes first because shifting by a negative count or past the int's width is
  // undefined. Kind 7, for example, tests mask value 128.
  if (kind < 0 || kind > 30 || (input.AllowedSurfaceKinds & (1 << kind)) == 0) {
    result.status = 1;
    return false;
  }
  // Stored before the reach test, so a result that is merely too far away still tells the kind.
  result.surfaceKind = kind;
  if (!IsWithinReach(input, hit, IsFlatKind(kind))) return false;
  // Bit 6 (mask value 64) waives the blocker search, besides admitting kind 6 in the test above.
  if ((input.AllowedSurfaceKinds & (1 << kBlockerBitKinds)) != 0) return true;
  if (IsBlockerNear(input, hit)) {
    result.status = 1;
    return false;
  }
  return true;
}

bool ExplosiveInstallCheck::IsWithinReach(const ExplosiveInstallInput& input, const RaycastHit& hit, bool flat) {
  const float d = hit.distance;
  const float y = input.aimRay.direction.y;
  // Splits the hit distance into level and vertical parts, which needs a unit aim direction. At
  // distance 2 with y = -0.6, h is 2 * 0.8 = 1.6 and v is 1.2. The clamp keeps rounding in y * y
  // from putting a negative number under the root.
  const float h = d * std::sqrt(std::max(0.0f, 1 - y * y));
  const float v = d * std::abs(y);
  if (flat) {
    // Variants 1 and 3 have their own limits on flat surfaces; the others are bound by the ray
    // length alone.
    if (input.Variant == 1) return !(v > input.FlatRiseA || h > input.FlatReachA);
    if (input.Variant == 3) return !(v > input.FlatRiseB || h > input.FlatReachB);
    return true;
  }
  return input.SkipGroundFit || std::abs(h) <= input.WallReach;
}

bool ExplosiveInstallCheck::IsBlockerNear(const ExplosiveInstallInput& input, const RaycastHit& hit) {
  auto& near = Colliders();
  const int count =
      Physics::OverlapSphereNonAlloc(hit.point, kBlockerRadius, near, input.BlockerLayers, Physics::QTI::Ignore);
  bool blocked = false;
  for (int i = 0; i < count && !blocked; ++i) {
    const engine::Ref<engine::Collider> c = near[static_cast<size_t>(i)];
    // The search goes up through the parents, so one marker on a parent covers the colliders below
    // it.
    blocked = c && c->gameObject()->GetComponentInParent<render::ExplosiveBlockerMarker>(true);
  }
  std::fill(near.begin(), near.end(), nullptr);
  return blocked;
}

Quaternion ExplosiveInstallCheck::BuildRotation(Vector3 right, Vector3 up, Vector3 forward) {
  (void)right;  // the third axis of an orthonormal frame follows from the other two
  return Quaternion::LookRotation(forward, up);
}

bool ExplosiveInstallCheck::FitPlacement(const ExplosiveInstallInput& input, ExplosiveInstallResult& result, Vector3 p,
                                         Vector3 n) {
  // Moves from the surface point to the box centre. Local z points into the surface, so
  // HalfExtents.z is half the depth: 0.05 with a gap of 0.01 puts the centre 0.06 off the surface,
  // and the gap keeps the final box test from meeting the surface itself.
  p = p + n * (input.HalfExtents.z + input.SurfaceGap);
  const Vector3 m = -n;
  const bool flat = IsFlatKind(result.surfaceKind);
  Quaternion rotation;
  Vector3 position;
  if (flat) {
    if (n.y < kMaxSurfaceSlope) return false;
    // These two products lay the aim direction flat on the floor as the charge's up axis, so its
    // top points away from the player.
    const Vector3 right = Vector3::Cross(input.aimRay.direction, m).normalized();
    const Vector3 up = Vector3::Cross(m, right);
    rotation = BuildRotation(right, up, m);
    position = p + rotation * (input.Variant == 3 ? input.FloorOffsetB : input.FloorOffset);
  } else {
    if (std::abs(n.y) > kMaxSurfaceSlope) return false;
    const Vector3 right = Vector3::Cross(Vector3::up(), m).normalized();
    const Vector3 up = Vector3::Cross(m, right);
    rotation = BuildRotation(right, up, m);
    // A half turn about the surface normal; the offset below is rotated by it as well.
    if (input.Variant == 28 || input.Variant == 19) rotation = rotation * Quaternion::Euler(0, 0, 180);
    const Vector3 offset = input.SkipGroundFit ? input.FreeWallOffset
                                               : (input.Variant == 3 ? input.WallOffsetB : input.WallOffset);
    position = p + rotation * offset;
    if (!input.SkipGroundFit) {
      const float r = input.ProbeRadius;
      // The probe drops from the offset x and z but starts at the height of the box centre.
      const Vector3 origin(position.x, p.y, position.z);
      auto& hits = Hits();
      const int count = Physics::SphereCastNonAlloc(origin, r, Vector3::down(), hits, kMaxDistance,
                                                    settings::BattleSettings::GetInstance().FloorLayers);
      // The loop below stops at the first hit that passes, so the hits must run from near to far.
      std::sort(hits.begin(), hits.begin() + count, [](const RaycastHit& a, const RaycastHit& b) {
        return RaycastHitDistanceComparer::Instance().Compare(a, b) < 0;
      });
      // Without usable ground, the height given by the offset stands in for it.
      float g = position.y;
      for (int i = 0; i < count; ++i) {
        const RaycastHit& hit = hits[static_cast<size_t>(i)];
        // A collider the probe starts inside (the wall itself) reports distance 0 and no point: not ground.
        if (hit.distance <= 0 || Vector3::Dot(hit.normal, Vector3::up()) < kGroundDot || !hit.collider) continue;
        const std::string& tag = hit.collider->gameObject()->tag();
        if (std::find(input.IgnoreTagList.begin(), input.IgnoreTagList.end(), tag) != input.IgnoreTagList.end()) {
          continue;
        }
        const float dx = hit.point.x - origin.x, dz = hit.point.z - origin.z;
        // Rounding may put the hit a hair outside the sphere: keep the root real.
        const float s = std::min(dx * dx + dz * dz, r * r);
        // Gives the height of the sphere's lowest point at contact, not of the contact itself.
        // With r = 0.5 and a contact 0.3 off the axis, the root is 0.4, so the bottom lies 0.1
        // below the hit point.
        g = hit.point.y - (r - std::sqrt(r * r - s)) + input.GroundLift;
        break;
      }
      std::fill(hits.begin(), hits.begin() + count, RaycastHit{});
      const float band = g + (input.Variant == 3 ? input.MinGroundHeightB : input.MinGroundHeight);
      // The aimed height must fall in a window above the ground: ground 0, minimum 1 and window
      // 0.5 accept 1 to 1.5.
      if (p.y < band || p.y > band + input.HeightWindow) return false;
      // Sets the position on the ground and shifts the box centre so that the offset between them
      // still holds vertically. The corner and box tests below therefore check this fitted height,
      // not the aimed one.
      p.y = g - (rotation * offset).y;
      position.y = g;
    }
  }
  // SkipGroundFit waives the corner support too, but the box must be free in either case.
  if (!input.SkipGroundFit && !AreCornersSupported(input, p, n, flat)) return false;
  if (Physics::CheckBox(p, input.HalfExtents, rotation, input.BoxLayers)) return false;
  result.ok = true;
  result.surfacePoint = p;
  result.rotation = rotation;
  result.position = position;
  return true;
}

bool ExplosiveInstallCheck::AreCornersSupported(const ExplosiveInstallInput& input, Vector3 p, Vector3 n, bool flat) {
  const Vector3 m = -n;
  // Uses the same reference axis as FitPlacement, so the corners match the box. The half turn of
  // some wall variants merely swaps opposite corners and needs no case here.
  const Vector3 a = flat ? input.aimRay.direction : Vector3::up();
  const Vector3 side = Vector3::Cross(a, m).normalized();
  const Vector3 up = Vector3::Cross(m, side);
  const float w = input.HalfExtents.x, h = input.HalfExtents.y;
  const Vector3 corners[4] = {p - side * w + up * h, p + side * w + up * h, p - side * w - up * h,
                              p + side * w - up * h};
  for (const Vector3& corner : corners) {
    // Each ray starts at the box's mid-depth, so CornerRayExtra has to cover at least the surface
    // gap for a flat surface to be reached. One corner over an edge or hole refuses the placement.
    if (!Physics::Raycast(corner, m, input.HalfExtents.z + input.CornerRayExtra, input.RayLayers,
                          Physics::QTI::Ignore)) {
      return false;
    }
  }
  return true;
}

}  // namespace kestrel::world
