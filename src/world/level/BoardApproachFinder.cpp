/*
 * Builds edge points on the character's side of a slot's board, filters each by distance and view
 * angle, and appends the survivors to the caller's list as pooled records. An alternative target
 * switches that search off and goes through the same visibility test on its own point instead. The
 * finder keeps no state between calls.
 */
#include "world/level/BoardApproachFinder.h"

#include <cmath>
#include <limits>

#include "engine/Transform.h"
#include "settings/BattleSettings.h"
#include "world/level/BarricadeSlot.h"

namespace kestrel::world {

using engine::Quaternion;
using engine::Vector3;

namespace {
const auto& Interaction() { return settings::BattleSettings::GetInstance().BoardInteractionSettings; }
constexpr float kLargest = std::numeric_limits<float>::max();
}  // namespace

bool BoardApproachFinder::FindApproachPoints(Vector3 position, Vector3 viewDirection, int& hintId,
                                             std::vector<PointRef>& results, Pool& pool) const {
  hintId = 0;
  if (alternativeTarget) {
    hintId = kHintAlternative;
    return false;
  }
  BarricadeSlot* s = slot.get();
  bool added = false;
  if (s && s->GetData()) {
    const int kind = s->GetKind();
    const int count = kind == 1 || kind == 3 ? 4 : 8;
    const bool inFront = s->IsInFront(position);
    for (int i = 0; i < count; ++i) {
      const bool sideBit = (i & 2) != 0;
      // Bit 1 of the index encodes the side: in front, indices 0, 1, 4 and 5 pass; behind, 2, 3, 6
      // and 7. Kinds 1 and 3 stop at 4, so they yield at most two points, both at the inner
      // height.
      if (inFront == sideBit) continue;
      bool facing = false;
      const Vector3 point = GetCandidatePoint(i, inFront, i < 4, facing);
      float distanceSq = 0, lateralSq = 0;
      if (!IsPointVisible(position, viewDirection, point, distanceSq, lateralSq)) continue;
      // Taken only after the visibility test, then reset, since a pooled record may still hold
      // values from earlier use.
      PointRef record = pool.Get();
      *record = BoardApproachPoint{};
      record->characterInFront = inFront;
      record->facing = facing;
      record->inner = i < 4;
      record->slot = s;
      record->rotation = GetApproachRotation(inFront);
      record->lateralDistance = lateralSq;
      record->distance = distanceSq;
      record->point = point;
      results.push_back(std::move(record));
      added = true;
    }
  }
  if (!added) hintId = kHintNoCandidate;
  return added;
}

// Needs a slot with data. Odd indices give the +x edge, even ones the -x edge, in the slot's local
// space.
Vector3 BoardApproachFinder::GetCandidatePoint(int index, bool inFront, bool inner, bool& facing) const {
  const BarricadeSlot* s = slot.get();
  const float y = inner ? Interaction().ApproachHeightInner : Interaction().ApproachHeightOuter;
  float x = s->GetData()->GetBoardSize().x * 0.5f;
  const float f = s->GetData()->FaceOffset;
  const float z = inFront ? f : -f;
  if (index % 2 == 1) {
    facing = inFront;
  } else {
    facing = !inFront;
    x = -x;
  }
  return s->transform()->TransformPoint(Vector3(x, y, z));
}

bool BoardApproachFinder::IsPointVisible(Vector3 position, Vector3 direction, Vector3 point, float& distanceSq,
                                         float& lateralSq) {
  const Vector3 v = point - position;
  distanceSq = v.sqrMagnitude();
  // Stays at the largest float when a test below rejects the point before the lateral distance is
  // computed.
  lateralSq = kLargest;
  // The lower bound also keeps the division below away from zero.
  if (distanceSq > Interaction().MaxApproachDistanceSq || distanceSq <= 0.00001f) return false;
  const float c = Vector3::Dot(direction, v / std::sqrt(distanceSq));
  if (c <= Interaction().MinApproachDot) return false;
  // Squared sine times squared distance; the direction must be unit length. With c = 0.8 and
  // distanceSq = 4 this gives 0.36 * 4 = 1.44.
  lateralSq = (1 - c * c) * distanceSq;
  return lateralSq <= Interaction().MaxLateralDistanceSq;
}

Quaternion BoardApproachFinder::GetApproachRotation(bool inFront) const {
  const Quaternion r = slot ? slot->transform()->rotation() : Quaternion::identity();
  // The half turn about local y makes a character at +z look back towards the opening.
  return inFront ? r * Quaternion::Euler(0, 180, 0) : r;
}

bool BoardApproachFinder::FindTargetPoint(Vector3 position, Vector3 viewDirection, IApproachTarget*& target,
                                          float& distanceSq, float& lateralSq) const {
  target = nullptr;
  if (!alternativeTarget) {
    // NaN fails every ordered comparison, so these distances cannot win a nearest-point check.
    distanceSq = lateralSq = std::numeric_limits<float>::quiet_NaN();
    return false;
  }
  if (!IsPointVisible(position, viewDirection, alternativeTarget->GetApproachPoint(), distanceSq, lateralSq)) {
    return false;
  }
  target = alternativeTarget;
  return true;
}

}  // namespace kestrel::world
