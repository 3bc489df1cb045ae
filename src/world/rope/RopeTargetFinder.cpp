/*
 * Turns a position and an aim direction into the places where a rope is thrown from and where it
 * hangs on a wall's plane. Find picks a search by the target's kind. The throw searches all start
 * with AimHit, which yields a hit on the plane, then settle a stand point, move a hang point onto
 * the plane with HangPoint and let Finish fill the result. The window and roof exit searches are
 * called directly and read the wall as well as, or instead of, the target. Nothing is kept between
 * calls, and callers must go by the returned bool, since a refused search may already have written
 * throwKind.
 */
#include "world/rope/RopeTargetFinder.h"

#include <cmath>

#include "engine/Geometry.h"
#include "engine/physics/Physics.h"
#include "render/CollisionQuery.h"
#include "settings/BattleSettings.h"
#include "world/rope/RopeTarget.h"
#include "world/rope/RopeWall.h"

namespace kestrel::world {

using engine::Plane;
using engine::Quaternion;
using engine::Ray;
using engine::Vector3;
using QTI = engine::QueryTriggerInteraction;

namespace {

// Shorter lines count as degenerate, which keeps the divisions by a line's length away from zero.
constexpr float kMinLineLength = 1e-5f;
// Serves both as the distance by which plane shots are started back and as the reach of the
// downward physics rays.
constexpr float kFar = 100;
constexpr int kIndoorCapsuleBuffer = 16;

const settings::BattleSettings& Settings() { return settings::BattleSettings::GetInstance(); }

// The plane's point hit by the ray from q along d, when it meets it.
bool Shoot(const Plane& plane, Vector3 q, Vector3 d, Vector3& hit) {
  const Ray ray(q, d);
  float enter = 0;
  if (!plane.Raycast(ray, enter)) return false;
  hit = ray.GetPoint(enter);
  return true;
}

// The hang point: shot at the plane from 100 out along `from`, or the point itself when it misses.
Vector3 HangPoint(const Plane& plane, Vector3 point, Vector3 from) {
  Vector3 hit;
  // With a plane through the origin facing +z, point (1, 5, 2) and from +z, the shot starts at (1,
  // 5, 102) and lands on (1, 5, 0). Height and sideways place are kept because the facing is
  // horizontal.
  return Shoot(plane, point + from * kFar, -from, hit) ? hit : point;
}

bool LineLongEnough(const WallLine& line) { return (line.end - line.start).magnitude() >= kMinLineLength; }

}  // namespace

bool RopeTargetFinder::IsWithinSpan(Vector3 p, Vector3 a, Vector3 b) { return ClassifyAlongSpan(p, a, b) == 0; }

int RopeTargetFinder::ClassifyAlongSpan(Vector3 p, Vector3 a, Vector3 b) {
  const Vector3 d = b - a;
  const float m = d.magnitude();
  // Written as a negated comparison so that a NaN length is refused too.
  if (!(m >= kMinLineLength)) return -2;
  const Vector3 u = d / m;
  // Only the signs matter here. For a span from x = 0 to x = 4, a point at x = 5 passes this test
  // with 5 / 4 and fails the next with -1 / 4, giving 1. A point exactly on an end gives zero and
  // stays inside.
  if (Vector3::Dot(p - a, u) / m < 0) return -1;
  if (Vector3::Dot(p - b, -u) / m < 0) return 1;
  return 0;
}

Vector3 RopeTargetFinder::PointAtHorizontalProjection(Vector3 p, Vector3 a, Vector3 b) {
  if (a.x == b.x && a.y == b.y && a.z == b.z) return a;
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float lengthSq = dx * dx + dz * dz;
  if (lengthSq == 0) return a;  // a vertical line: no horizontal projection
  // The fraction comes from x and z alone, then is applied to all three coordinates. From (0, 2,
  // 0) to (4, 4, 0), a point at x = 1 gives t = 0.25 and a height of 2.5, whatever its own height.
  const float t = ((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSq;
  return a * (1 - t) + b * t;
}

bool RopeTargetFinder::Find(RopeThrowTarget& out) const {
  // The FindFrom searches use the target without this test, so a direct caller must make sure it
  // is alive.
  if (!engine::IsAlive(target)) return false;
  switch (target->kind) {
    case RopeTargetKind::Ground: return FindFromGround(out);
    case RopeTargetKind::Roof: return FindFromRoof(out);
    case RopeTargetKind::Indoor: return FindFromIndoor(out);
    case RopeTargetKind::Railing: return FindFromRailing(out);
    default: return false;
  }
}

// Facing test and aim hit on the plane within the span.
bool RopeTargetFinder::AimHit(Vector3 f, bool towardWall, Vector3& w) const {
  // Dropping the vertical part keeps looking up or down from affecting the facing test or the
  // height of the hit.
  Vector3 a(aimDirection.x, 0, aimDirection.z);
  a = a.normalized();
  // The setting goes straight into std::cos, so it is in radians. A smaller angle gives a larger
  // cosine and a stricter test.
  const float c = std::cos(Settings().RopeSettings.MaxFacingAngle);
  // From the ground the thrower looks against the wall's facing, from a roof, railing or indoors
  // along it; towardWall selects which.
  if (Vector3::Dot(towardWall ? -f : f, a) < c) return false;
  // Starting 100 behind the position lets the ray meet the plane even when the thrower already
  // stands on it or somewhat past it.
  if (!Shoot(target->GetPlane(), position - a * kFar, a, w)) return false;
  return IsWithinSpan(w, target->GetSpanStart(), target->GetSpanEnd());
}

void RopeTargetFinder::Finish(RopeThrowTarget& out, Vector3 stand, Vector3 hang) const {
  out.standPoint = stand;
  out.hangPoint = hang;
  out.wallFacing = target->GetFacing();
  // The half turn makes the rotation look into the wall: a wall with yaw 90 gives 270.
  out.wallRotation = Quaternion::AngleAxis(target->GetYaw() + 180, Vector3::up());
  out.spanStart = target->GetSpanStart();
  out.spanEnd = target->GetSpanEnd();
  out.spanOffset = target->GetSpanOffset();
}

bool RopeTargetFinder::FindFromGround(RopeThrowTarget& out) const {
  out.throwKind = 1;
  const Vector3 f = target->GetFacing();
  const Plane plane = target->GetPlane();
  const auto& rope = Settings().RopeSettings;
  Vector3 w;
  if (!AimHit(f, true, w)) return false;
  // The facing points away from the wall, so this steps back from the hit to the throwing
  // distance.
  Vector3 s = w + f * rope.ThrowWallDistance;
  Vector3 e1, e2;
  target->GetBoxEnds(e1, e2, -f);
  const int along = ClassifyAlongSpan(w, e1, e2);
  if (along == -2) return false;
  // The hit may lie within the span yet beside the target's box. It is then replaced by the nearer
  // box end, moved onto the plane; if that shot misses, the first stand point stays.
  if (along != 0) {
    Vector3 hit;
    if (Shoot(plane, (along < 0 ? e1 : e2) + f * kFar, -f, hit)) s = hit + f * rope.ThrowWallDistance;
  }
  engine::RaycastHit ground;
  Vector3 stand(s.x, position.y, s.z);
  // The ray starts 1 above the thrower's height so that ground slightly higher than the feet is
  // still found. Without a hit, the stand point keeps the thrower's own height.
  if (engine::Physics::Raycast(Vector3(s.x, position.y + 1, s.z), Vector3::down(), ground, kFar,
                               Settings().LayerMasks.RopeGroundLayers, QTI::UseGlobal)) {
    stand = ground.point;
  }
  const Vector3 hangAt(stand.x, stand.y + rope.GroundHangHeight, stand.z);
  Finish(out, stand, HangPoint(plane, hangAt, f));
  return true;
}

bool RopeTargetFinder::FindFromRoof(RopeThrowTarget& out) const { return FindFromLedge(out, false); }
bool RopeTargetFinder::FindFromRailing(RopeThrowTarget& out) const { return FindFromLedge(out, true); }

bool RopeTargetFinder::FindFromLedge(RopeThrowTarget& out, bool railing) const {
  // These numbers are not the RopeTargetKind values: Railing is 5 there but 4 here, and Indoor is
  // 4 there but 3 in its own search.
  out.throwKind = railing ? 4 : 2;
  const Vector3 f = target->GetFacing();
  const Plane plane = target->GetPlane();
  const auto& rope = Settings().RopeSettings;
  Vector3 w;
  if (!AimHit(f, false, w)) return false;
  Vector3 e1, e2;
  target->GetBoxEnds(e1, e2, f);
  const int along = ClassifyAlongSpan(w, e1, e2);
  if (along == -2) return false;
  if (along != 0) {
    Vector3 hit;
    if (Shoot(plane, (along < 0 ? e1 : e2) - f * kFar, f, hit)) w = hit;
  }
  const WallLine& line = railing ? target->GetRail() : target->GetEave();
  if (!LineLongEnough(line)) return false;  // the stand point divides by its length
  const Vector3 d = line.end - line.start;
  // Projects the hit onto the eave or rail without clamping. With a line from x = 0 to x = 4 and a
  // hit at x = 3, the factor is 12 / 16 = 0.75.
  const Vector3 stand = line.start + d * (Vector3::Dot(w - line.start, d) / d.sqrMagnitude());
  // A roof throw stands on the eave but takes its hang height from the span, while a railing uses
  // the rail for both.
  const WallLine& heightLine = railing ? target->GetRail() : target->GetSpan();
  const Vector3 q = PointAtHorizontalProjection(stand, heightLine.start, heightLine.end);
  const float h = q.y - (railing ? rope.RailingHangDepth : rope.RoofHangDepth);
  Finish(out, stand, HangPoint(plane, Vector3(stand.x, h, stand.z), -f));
  return true;
}

bool RopeTargetFinder::FindFromIndoor(RopeThrowTarget& out) const {
  out.throwKind = 3;
  if (!target->IsUsable()) return false;
  const Vector3 f = target->GetFacing();
  Vector3 w;
  // The hit only has to exist here: the stand point is the target's fixed pose, not derived from
  // where the aim lands.
  if (!AimHit(f, false, w)) return false;
  const Vector3 stand = target->GetStandPose().position;
  const auto& window = Settings().WindowSettings;
  // The capsule runs from just off the stand point outward along the facing, and any overlap on
  // the throw layers refuses the throw.
  const Vector3 c0 = stand + Vector3::up() * window.ThrowCapsuleRise + f * window.ThrowCapsuleForward;
  const Vector3 c1 = c0 + f * window.ThrowCapsuleLength;
  if (render::CollisionQuery::CapsuleOverlaps(window.ThrowLayers, kIndoorCapsuleBuffer, c0, c1,
                                              window.ThrowCapsuleRadius)) {
    return false;
  }
  const Vector3 hangAt(stand.x, stand.y + Settings().RopeSettings.IndoorHangHeight, stand.z);
  Finish(out, stand, HangPoint(target->GetPlane(), hangAt, -f));
  return true;
}

bool RopeTargetFinder::FindWindowEntry(WindowEntry& out) const {
  if (!engine::IsAlive(target) || target->kind != RopeTargetKind::Window || !target->HasWindowRoom()) return false;
  if (!engine::IsAlive(wall)) return false;
  // The two poses come from the target, but the rotation and span come from the wall, so both
  // objects must be alive.
  target->GetPoses(out.first, out.second);
  out.wallRotation = Quaternion::AngleAxis(wall->GetYaw() + 180, Vector3::up());
  out.spanStart = wall->GetSpanStart();
  out.spanEnd = wall->GetSpanEnd();
  out.spanOffset = wall->GetSpanOffset();
  return true;
}

bool RopeTargetFinder::FindRoofExitPoint(Vector3& out) const {
  if (!engine::IsAlive(wall)) return false;
  const WallLine& eave = wall->GetEave();
  if (!LineLongEnough(eave)) return false;  // the projection divides by its length
  const Vector3 d = eave.end - eave.start;
  const float l = d.magnitude();
  // Dividing by the length twice, once for the direction and once for the result, gives the
  // fraction along the eave; it is not clamped to the ends.
  const Vector3 t = eave.start + d * (Vector3::Dot(position - eave.start, d / l) / l);
  // Going against the facing moves the point from the eave inward over the roof, where the ray
  // then looks for floor from 2 above. Without floor the search fails and out is untouched.
  const Vector3 g = t - wall->GetFacing() * Settings().RopeSettings.RoofExitDistance;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(g + Vector3::up() * 2, Vector3::down(), hit, kFar, Settings().FloorLayers,
                                QTI::UseGlobal)) {
    return false;
  }
  out = hit.point;
  return true;
}

}  // namespace kestrel::world
