/*
 * Answers questions about walking, sight and reach with physics tests, and computes throw arcs.
 * The walking checks flatten a step to the horizontal, build a box in a frame whose z axis runs
 * along the step, and then turn and shift it into the world. Sight checks are negated linecasts
 * that ignore triggers; those given an object call it before and after the cast. Layers and body
 * sizes come mostly from the battle settings, which are read anew on each call.
 */
#include "world/queries/PhysicsQuery.h"

#include <cmath>
#include <string>

#include "core/CollectionErrors.h"
#include "core/Log.h"
#include "engine/Transform.h"
#include "settings/BattleSettings.h"

namespace kestrel::world {

using engine::Physics;
using engine::Quaternion;
using engine::Vector3;
using QTI = engine::QueryTriggerInteraction;

namespace {

const settings::BattleSettings& Settings() { return settings::BattleSettings::GetInstance(); }
const settings::BattleSettings::PhysicsQueryGroup& QuerySettings() { return Settings().PhysicsQuerySettings; }

// A purely vertical move becomes the zero vector, which the callers treat as passable without a
// physics test.
Vector3 HorizontalStep(Vector3 start, Vector3 target) {
  Vector3 step = target - start;
  step.y = 0;
  return step;
}

// A box along the horizontal step: centre halfway, the given width and height, as long as the step.
engine::Bounds StepBox(float length, float width, float height) {
  // A step of 2 gives centre z 1 and half-length 1, so the box runs from the start to the target.
  // It is centred on y 0, so half of its height lies below the start point.
  return engine::Bounds(Vector3(0, 0, length / 2), Vector3(width, height, length));
}

}  // namespace

const Vector3& GroundProbeSet::Get(int n) const {
  if (n < 0 || n >= Count) throw IndexOutOfRangeError("GroundProbeSet index " + std::to_string(n));
  return points[static_cast<size_t>(n)];
}

// The copy takes over the source's root and anchor references; RemapReferences exchanges them
// through the clone map.
std::unique_ptr<engine::Component> AnchorSet::Clone() const {
  return std::unique_ptr<engine::Component>(new AnchorSet(*this));
}

void AnchorSet::RemapReferences(const engine::CloneMap& map) {
  root = map.Remap(root);
  for (auto& anchor : anchors) anchor = map.Remap(anchor);
}

// Lifts the underside so that slightly uneven ground does not count as an obstacle; the top stays.
// With unevenness 0.1 and lift 0.05, a box from -0.9 to 0.9 becomes 0.15 to 0.9: centre 0.525,
// half-height 0.375. A box whose top is not above the unevenness is left unchanged.
void PhysicsQuery::ApplyGroundClearance(Bounds& box, float unevenness) {
  const float top = box.center.y + box.extents.y;
  if (top <= unevenness) return;
  float bottom = box.center.y - box.extents.y;
  if (bottom <= unevenness) bottom = QuerySettings().GroundBoxLift + unevenness;
  box.center.y = (top + bottom) / 2;
  box.extents.y = (top - bottom) / 2;
}

void PhysicsQuery::PlaceBox(Bounds& box, Vector3 origin, Quaternion rotation) {
  // Only the centre moves to world space. The extents stay in the box's own axes, so the overlap
  // test needs the same rotation again.
  box.center = rotation * box.center + origin;
}

bool PhysicsQuery::IsBoxFree(const Bounds& box, Quaternion rotation, int32_t layerMask) {
  return !Physics::CheckBox(box.center, box.extents, rotation, layerMask, QTI::Ignore);
}

bool PhysicsQuery::IsPathFree(Vector3 start, Vector3 target, float halfHeight, float radiusScale) {
  return IsBoxPathFree(start, target, QuerySettings().CharacterLayers, halfHeight, radiusScale);
}

bool PhysicsQuery::IsBoxPathFree(Vector3 start, Vector3 target, int32_t layerMask, float halfHeight,
                                 float radiusScale) {
  Bounds box;
  return TryPathBox(start, target, layerMask, box, halfHeight, radiusScale);
}

bool PhysicsQuery::TryPathBox(Vector3 start, Vector3 target, int32_t layerMask, Bounds& box, float halfHeight,
                              float radiusScale) {
  const Vector3 step = HorizontalStep(start, target);
  // A zero step has no direction to build a rotation from.
  if (step == Vector3::zero()) {
    box = Bounds();
    return true;
  }
  Bounds local = StepBox(step.magnitude(), 2 * Settings().ControllerRadius * radiusScale, 2 * halfHeight);
  // This has to come before PlaceBox, because the clearance compares heights relative to the start
  // point.
  ApplyGroundClearance(local, QuerySettings().GroundUnevenness);
  const Quaternion rotation = Quaternion::LookRotation(step, Vector3::up());
  PlaceBox(local, start, rotation);
  // The caller gets the placed box whether or not the path turns out free.
  box = local;
  return IsBoxFree(local, rotation, layerMask);
}

bool PhysicsQuery::CanWalkTo(Vector3 start, Vector3 target, float height, float radiusScale) {
  const Vector3 step = HorizontalStep(start, target);
  if (step == Vector3::zero()) return true;
  const auto& q = QuerySettings();
  if (std::fabs(target.y - start.y) > q.MaxStepHeight) return false;
  // Narrowing by ProbeWidth on each side pulls the corner probes inward: a controller radius of
  // 0.4, scale 1 and probe width 0.1 leave a width of 0.6, with probes at 0.3 to either side.
  Bounds local = StepBox(step.magnitude(), 2 * Settings().ControllerRadius * radiusScale - 2 * q.ProbeWidth, height);
  GroundProbeSet probes;
  BuildGroundProbes(local, probes, start, Quaternion::LookRotation(step, Vector3::up()));
  return AreProbesGrounded(probes, q.GroundLayers, start.y, q.MaxStepHeight, q.HoleRadius);
}

bool PhysicsQuery::CanMoveTo(Vector3 start, Vector3 target, float height, float radiusScale) {
  return CanWalkTo(start, target, height, radiusScale) && IsPathFree(start, target, height, radiusScale);
}

bool PhysicsQuery::HasGroundAlong(Vector3 start, Vector3 target, float height, float width, float tolerance,
                                  float probeHalfWidth) {
  const Vector3 step = HorizontalStep(start, target);
  // A height or width under 0.001 also counts as grounded, without a probe.
  if (step == Vector3::zero() || std::fabs(height) < 0.001f || std::fabs(width) < 0.001f) return true;
  const auto& q = QuerySettings();
  Bounds local = StepBox(step.magnitude(), width - 2 * q.ProbeWidth, height);
  GroundProbeSet probes;
  BuildGroundProbes(local, probes, start, Quaternion::LookRotation(step, Vector3::up()));
  return AreProbesGrounded(probes, q.GroundLayers, start.y, tolerance, probeHalfWidth);
}

void PhysicsQuery::BuildGroundProbes(Bounds& box, GroundProbeSet& probes, Vector3 origin, Quaternion rotation) {
  const Vector3 e = box.extents;
  const Vector3 offsets[4] = {{-e.x, e.y, e.z}, {e.x, e.y, e.z}, {-e.x, e.y, -e.z}, {e.x, e.y, -e.z}};
  // The corners are computed from the local centre, so this loop must run before PlaceBox
  // overwrites it; point 0 needs the world centre and is set after.
  for (size_t i = 0; i < 4; ++i) probes.points[i + 1] = rotation * (box.center + offsets[i]) + origin;
  PlaceBox(box, origin, rotation);
  probes.points[0] = box.center;
}

bool PhysicsQuery::AreProbesGrounded(const GroundProbeSet& probes, int32_t layerMask, float baseHeight,
                                     float tolerance, float w) {
  const float y = probes.points[0].y;
  // The probe boxes share the centre's height and reach down to baseHeight minus tolerance. Boxes
  // from StepBox are centred at the start height, so with base 10 and tolerance 0.3 they cover 9.7
  // to 10.3.
  const Vector3 half(w, y - baseHeight + tolerance, w);
  int hits = 0;
  for (int i = 0; i < GroundProbeSet::Count; ++i) {
    const Vector3& p = probes.Get(i);
    if (Physics::CheckBox(Vector3(p.x, y, p.z), half, Quaternion::identity(), layerMask, QTI::Ignore)) ++hits;
  }
  // Five hits are required, as many as the points BuildGroundProbes fills, so a gap under one
  // corner is enough to fail.
  return hits > 4;
}

bool PhysicsQuery::IsBodyCapsuleFree(Vector3 position, Quaternion rotation) {
  const auto& q = QuerySettings();
  // The capsule ends are offsets in the body's frame, so they turn with it.
  return !Physics::CheckCapsule(position + rotation * q.BodyCapsuleStart, position + rotation * q.BodyCapsuleEnd,
                                q.BodyCapsuleRadius, q.CharacterLayers, QTI::Ignore);
}

bool PhysicsQuery::HasLineOfSight(Vector3 a, Vector3 b) {
  // Casts from b to a, the reverse of IsSightLineClear. A cast that starts inside a collider can
  // answer differently from one that ends there, so the two are not interchangeable.
  return !Physics::Linecast(b, a, QuerySettings().SightBlockingLayers, QTI::Ignore);
}

bool PhysicsQuery::IsSightLineClear(Vector3 a, Vector3 b) {
  return !Physics::Linecast(a, b, QuerySettings().SightBlockingLayers, QTI::Ignore);
}

bool PhysicsQuery::IsLineClear(Vector3 a, Vector3 b, int32_t layerMask) {
  return !Physics::Linecast(b, a, layerMask, QTI::Ignore);
}

bool PhysicsQuery::LinecastHit(Vector3 a, Vector3 b, int32_t layerMask, engine::RaycastHit& hit) {
  // True means the line is clear, as with the neighbouring checks; `hit` describes an obstacle
  // only when the result is false.
  return !Physics::Linecast(a, b, hit, layerMask, QTI::Ignore);
}

bool PhysicsQuery::HasLineOfSightIgnoring(Vector3 from, Vector3 to, ISightExclusion& object) {
  object.EnterQuery();
  // The result is stored so that LeaveQuery runs before the return.
  const bool clear = IsSightLineClear(from, to);
  object.LeaveQuery();
  return clear;
}

bool PhysicsQuery::HasLineOfSightToggled(Vector3 from, Vector3 to, ISightToggle& object) {
  object.SetQueryFlag(true);
  const bool clear = IsSightLineClear(from, to);
  object.SetQueryFlag(false);
  return clear;
}

bool PhysicsQuery::HasLineOfSightToAimPoint(Vector3 from, IAimPointTarget& object) {
  object.BeginAimQuery();
  // The aim point is read between the begin and end calls.
  const bool clear = IsSightLineClear(from, object.GetAimPoint());
  object.EndAimQuery();
  return clear;
}

bool PhysicsQuery::IsWithinAngle(Vector3 origin, Vector3 point, Vector3 direction, float maxAngle) {
  return Vector3::Angle(point - origin, direction) < maxAngle;
}

ReachCandidate PhysicsQuery::GetRayPointDistance(Vector3 eye, Vector3 direction, Vector3 point) {
  const Vector3 v = point - eye;
  const float s = v.sqrMagnitude();
  const float d = Vector3::Dot(direction, v);
  ReachCandidate c;
  // Pythagoras, which needs a direction of unit length. From the origin along z to (3, 0, 4): s is
  // 25, d is 4, and the squared distance to the line is 9. Squaring d loses its sign, so a point
  // behind the eye gives the same value.
  c.lineDistanceSq = s - d * d;
  c.distanceSq = s;
  return c;
}

bool PhysicsQuery::IsTargetInReach(Vector3 eye, Vector3 dir, const Transform& target, const Bounds& bounds,
                                   std::optional<Vector3> facing, float maxSq, float maxLineSq, float edge) {
  const Quaternion rotation = target.rotation();
  const Vector3 v = target.position() + rotation * bounds.center - eye;
  // The facing is in the target's own frame; the target only passes when that side is turned
  // towards the eye.
  if (facing && Vector3::Dot(rotation * *facing, v) >= 0) return false;
  const float s = v.sqrMagnitude();
  if (s > maxSq) return false;
  const float along = Vector3::Dot(dir, v);
  // Both limits are squared distances: the first from the eye to the bounds centre, this one from
  // the centre to the aim line.
  if (s - along * along > maxLineSq) return false;
  const float a = Vector3::Angle(v, dir);
  if (a < edge) return true;
  if (RayHitsLocalBounds(target, bounds, eye, dir)) return true;
  // The last try bends the aim towards the centre by the share edge / a: an angle of 30 with an
  // edge of 10 moves a third of the way along the chord. The test for a > 0 avoids dividing by
  // zero.
  const Vector3 p = Vector3::Lerp(eye + dir, eye + v, a > 0 ? edge / a : 1.0f);
  const Vector3 d = p - eye;
  if (Vector3::Dot(Vector3(dir.x, 0, dir.z), d) < 0) return false;
  return RayHitsLocalBounds(target, bounds, eye, d * s);
}

bool PhysicsQuery::RayHitsLocalBounds(const Transform& t, const Bounds& bounds, Vector3 origin, Vector3 direction) {
  // In the target's frame the bounds are axis-aligned, whatever its rotation. The ray carries no
  // length, so a distance limit has to be checked by the caller.
  const engine::Ray ray(t.InverseTransformPoint(origin), t.InverseTransformDirection(direction));
  return bounds.IntersectRay(ray);
}

bool PhysicsQuery::RayHitsGrownLocalBox(const Transform& t, Vector3 size, Vector3 point, Vector3 direction,
                                        float m) {
  const Vector3 lp = t.InverseTransformPoint(point);
  const Vector3 ld = t.InverseTransformDirection(direction);
  Vector3 center;
  Vector3 grown;
  for (int k = 0; k < 3; ++k) {
    float sign = 0;
    // On an axis where the start lies within size, the box grows by m at both ends; otherwise its
    // centre shifts by m away from the start and it grows by m in total. With size 2 and m 0.2, a
    // start at 0 gives -1.2 to 1.2 and a start at 3 gives -1.3 to 0.9.
    if (std::fabs(lp[k]) > size[k]) sign = lp[k] > 0 ? -1.0f : 1.0f;
    center[k] = sign * m;
    grown[k] = size[k] + 2 * m - std::fabs(sign) * m;
  }
  return engine::Bounds(center, grown).IntersectRay(engine::Ray(lp, ld));
}

void PhysicsQuery::ComputeArc(ArcSolution& arc, Vector3 from, Vector3 to, float g, float h, float v) {
  const Vector3 d = to - from;
  // The shorter of the fall time from height h and the straight flight time at speed v. With g 10,
  // h 5, v 12 and a level distance of 6 these are 1 and 0.5, so t is 0.5, the horizontal speed 12
  // and the vertical speed 2.5. Both speeds divide by t, so the points must differ and g, h and v
  // be positive.
  const float t = std::min(std::sqrt(2 * h / g), d.magnitude() / v);
  arc.horizontalSpeed = std::sqrt(d.sqrMagnitude() - d.y * d.y) / t;
  arc.verticalSpeed = d.y / t + g * t / 2;
  arc.start = from;
  arc.end = to;
  arc.flightTime = t;
}

bool PhysicsQuery::IsPointBehind(const engine::Component& component, Vector3 point) {
  const engine::Ref<Transform> t = component.transform();
  return Vector3::Dot(point - t->position(), t->rotation() * Vector3::forward()) < 0;
}

bool PhysicsQuery::IsPointInFront(const engine::Component& component, Vector3 point) {
  const engine::Ref<Transform> t = component.transform();
  // Both tests are strict, so a point exactly on the plane through the component is neither in
  // front nor behind.
  return Vector3::Dot(t->position() - point, t->rotation() * Vector3::forward()) < 0;
}

void PhysicsQuery::GetAnchorPose(const AnchorSet& set, int index, Vector3& position, Quaternion& rotation,
                                 std::optional<Quaternion> rotationOverride) {
  // Set first, so a call that fails returns the origin and no rotation along with its log entry.
  position = Vector3::zero();
  rotation = Quaternion::identity();
  const int count = static_cast<int>(set.anchors.size());
  if (index < 0 || index > count - 1) {
    Log::ErrorFormat("GetAnchorPose: anchor index {0} is outside the set's {1} anchors", index, count);
    return;
  }
  if (rotationOverride) {
    if (!set.root) {
      Log::Error("GetAnchorPose: the anchor set has no root to turn");
      return;
    }
    // The root is turned before the anchor is read, so the pose of an anchor below it includes the
    // override.
    set.root->SetRotation(*rotationOverride);
  }
  const engine::Ref<Transform>& anchor = set.anchors[static_cast<size_t>(index)];
  if (!anchor) {
    Log::ErrorFormat("GetAnchorPose: anchor {0} is missing", index);
    return;
  }
  position = anchor->position();
  rotation = anchor->rotation();
  // The root returns to the identity local rotation and not to a remembered one.
  if (rotationOverride) set.root->SetLocalRotation(Quaternion::identity());
}

void PhysicsQuery::RunIf(const std::function<bool()>& condition, const std::function<void()>& action) {
  if (!condition) throw NullReferenceError("RunIf: no condition");
  // An empty action is allowed, but the condition is still evaluated; an empty condition throws.
  if (condition() && action) action();
}

}  // namespace kestrel::world
