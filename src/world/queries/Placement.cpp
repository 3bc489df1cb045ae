// The placement search: check boxes tested at the candidate, pushed sideways
// out of what they overlap, then the footprint's ground and two character
// paths (from the wanted spot, and past the main box).
#include <cmath>

#include "settings/BattleSettings.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::world {

using engine::Physics;
using engine::Quaternion;
using engine::Vector3;
using QTI = engine::QueryTriggerInteraction;

namespace {

// Starting value for a nearest distance, so that the first hit always replaces it.
constexpr float kLargestFloat = 3.4028235e38f;
constexpr int kPushRays = 10;

// What the rays to one side of the box saw.
struct SideScan {
  float nearest = kLargestFloat;
  bool hit = false;
  Vector3 previousNormal;
  bool hasCorner = false;
  float cornerAngle = 0;
  float previousAngle = 0;
  float lastDistance = 0;
  float cornerDistance = 0;

  // Takes one ray of a sweep. The rays must come in order along the box, because a corner shows
  // only as a normal more than 3 degrees off the one before it. Only the first corner is kept.
  void Cast(Vector3 origin, Vector3 direction, float length, int32_t mask) {
    engine::RaycastHit h;
    if (!Physics::Raycast(origin, direction, h, length, mask, QTI::Ignore)) return;
    if (h.distance < nearest) nearest = h.distance;
    if (!hasCorner && Vector3::Angle(h.normal, previousNormal) > 3) {
      hasCorner = true;
      // Subtracting 90 gives the angle between ray and surface: a face met head-on has 180 - 90 =
      // 90.
      cornerAngle = Vector3::Angle(h.normal, direction) - 90;
      previousAngle = Vector3::Angle(previousNormal, direction) - 90;
      cornerDistance = h.distance;
    }
    // Runs after the corner test, so this keeps the last hit before the corner while
    // cornerDistance holds the first one past it.
    if (!hasCorner) lastDistance = h.distance;
    previousNormal = h.normal;
    hit = true;
  }
  float Corner(float spacing) const {
    return PhysicsQuery::CornerDistance(cornerAngle, previousAngle, lastDistance, cornerDistance, spacing);
  }
};

}  // namespace

// Sweeps n rays from the +a end of the centre line to the -a end and shifts c along b. An empty
// out means pinched; out equal to c means that no ray hit. With e.z 0.45 and 10 rays the spacing
// is 0.9 / 9 = 0.1.
void PhysicsQuery::FindSidePushOut(Vector3 c, Vector3 x, int32_t mask, std::optional<Vector3>& out, int n, Vector3 a,
                                   Vector3 b, Vector3 e) {
  out.reset();
  Vector3 s = x + a * e.z;
  const float spacing = 2 * e.z / static_cast<float>(n - 1);
  const Vector3 step = a * spacing;
  if (n < 1) out = c;
  const float reach = e.x + 0.02f;
  SideScan negative;
  SideScan positive;
  for (int i = 0; i < n; ++i) {
    negative.Cast(s, -b, 2 * reach, mask);
    positive.Cast(s, b, 2 * reach, mask);
    s = s - step;
  }
  PushOutCounts& counts = PushOuts();
  ++counts.searches;
  counts.corners += (negative.hasCorner ? 1 : 0) + (positive.hasCorner ? 1 : 0);
  // The rays run to twice reach, so a hit alone is no overlap; both sides must be nearer than
  // reach to count as pinched.
  if (negative.hit && positive.hit && negative.nearest < reach && positive.nearest < reach) {
    ++counts.pinched;
    return;
  }
  if (negative.hit || positive.hit) ++counts.moved;
  if (negative.hit) {
    // Without a corner the shift leaves the face exactly reach away: e.x 0.5 gives reach 0.52, and
    // a hit at 0.3 moves c by 0.22 along b.
    out = negative.hasCorner ? c + b * (e.x - negative.Corner(spacing) + 0.03f) : c + b * (reach - negative.nearest);
  } else if (positive.hit) {
    out = positive.hasCorner ? c - b * (e.x - positive.Corner(spacing) + 0.01f) : c - b * (reach - positive.nearest);
  } else {
    out = c;
  }
}

// Intersects the two faces as lines in the plane of the rays. Angle a pairs with distance d, and b
// with c. Angles of 45, distances of 1 and a spacing of 0.2 give (1 + 1 - 0.2) / 2 = 0.9, nearer
// than either hit.
float PhysicsQuery::CornerDistance(float a, float b, float c, float d, float s) {
  constexpr float kRadians = 0.017453292f;
  const float ta = std::tan(a * kRadians);
  const float tb = std::tan(b * kRadians);
  return std::fabs((ta * d + tb * c - s) / (ta + tb));
}

// Casts six rays, from the centre and both ends of the centre line to each side. They end at
// length, so hits on both sides always leave out empty. Corners and the push-out counts play no
// part.
void PhysicsQuery::FindSidePushOutFourRays(Vector3 c, Vector3 x, Vector3 a, Vector3 b, const Bounds& box,
                                           int32_t mask, std::optional<Vector3>& out) {
  out.reset();
  const Vector3 e = box.extents;
  const float length = e.x + 0.01f;
  float nearest[2] = {kLargestFloat, kLargestFloat};
  bool hit[2] = {false, false};
  const Vector3 origins[3] = {x, x + a * e.z, x - a * e.z};
  for (const Vector3& origin : origins) {
    for (int side = 0; side < 2; ++side) {
      engine::RaycastHit h;
      if (!Physics::Raycast(origin, side == 0 ? -b : b, h, length, mask, QTI::Ignore)) continue;
      hit[side] = true;
      if (h.distance < nearest[side]) nearest[side] = h.distance;
    }
  }
  if (hit[0] && hit[1]) return;
  if (hit[0]) {
    out = c + b * (length - nearest[0]);
  } else if (hit[1]) {
    out = c - b * (length - nearest[1]);
  } else {
    out = c;
  }
}

bool PhysicsQuery::IsFootprintGrounded(const GroundProbeSet& probes, int32_t mask, float baseHeight, float tolerance) {
  return AreProbesGrounded(probes, mask, baseHeight, tolerance,
                           settings::BattleSettings::GetInstance().PhysicsQuerySettings.ProbeWidth);
}

// The candidate c moves only by a push, and a push needs a later pass that finds every box free,
// so one made in the last pass is never accepted.
void PhysicsQuery::ResolvePlacement(const PlacementRequest& request, PlacementResult& result, int passes) {
  const auto& settings = settings::BattleSettings::GetInstance();
  const auto& q = settings.PhysicsQuerySettings;
  result = PlacementResult{0, Vector3::zero(), settings.HintTextIds.NoRoomToPlace};
  if (!request.boxes) return;
  const std::vector<PlacementCheckBox>& boxes = *request.boxes;
  // An empty list accepts the wanted position untested.
  if (boxes.empty()) {
    result = PlacementResult{1, request.position, 0};
    return;
  }
  const Vector3 p = request.position;
  const Quaternion r = request.rotation;
  Vector3 c = p;
  std::optional<Vector3> pushed;
  for (int pass = 1; pass <= passes; ++pass) {
    bool allFree = true;
    for (const PlacementCheckBox& check : boxes) {
      // A fresh copy each time, placed at the current c, which an earlier box in this pass may
      // have moved.
      Bounds box = check.bounds;
      ApplyGroundClearance(box, q.GroundUnevenness);
      PlaceBox(box, c, r);
      if (IsBoxFree(box, r, check.layerMask)) continue;
      allFree = false;
      FindSidePushOut(c, box.center, q.CharacterLayers, pushed, kPushRays, r * Vector3::forward(),
                      r * Vector3::right(), box.extents);
      if (pushed) c = *pushed;
    }
    if (!allFree) continue;
    Bounds main = boxes[0].bounds;
    GroundProbeSet probes;
    BuildGroundProbes(main, probes, c, r);
    // Read after BuildGroundProbes, which takes main by mutable reference.
    const Vector3 c0 = main.center;
    if (!IsFootprintGrounded(probes, boxes[0].layerMask, p.y, q.GroundUnevenness)) continue;
    const Vector3 reachPoint = c + (c - p).normalized() * settings.ControllerRadius;
    Bounds fromWanted;
    if (TryPathBox(p, reachPoint, q.CharacterLayers, fromWanted, request.halfHeight, 1.0f)) {
      // Caps the step past the main box's centre at its half depth: a controller radius of 0.4
      // with extents.z 0.25 gives 0.25.
      const float radius = std::min(settings.ControllerRadius, boxes[0].bounds.extents.z);
      const Vector3 pastMain = c0 + (c0 - c).normalized() * radius;
      Bounds past;
      if (TryPathBox(c, pastMain, q.CharacterLayers, past, request.halfHeight, 1.0f)) {
        result = PlacementResult{1, c, 0};
        continue;
      }
      FindSidePushOut(c, past.center, q.CharacterLayers, pushed, kPushRays, c0 - c, Vector3::Cross(Vector3::up(), c0 - c),
                      past.extents);
    } else {
      FindSidePushOut(c, fromWanted.center, q.CharacterLayers, pushed, kPushRays, c0 - c,
                      Vector3::Cross(Vector3::up(), c0 - c), fromWanted.extents);
    }
    if (pushed) c = *pushed;
  }
}

}  // namespace kestrel::world
