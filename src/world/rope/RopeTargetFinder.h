#pragma once
// Where a rope thrown at a target holds: from the ground, a roof, indoors
// (a window sill) or a railing; and the poses for climbing in through a window
// or the point for stepping off the rope onto a roof. Every search works on
// the wall's plane; every refusal is a false result. Main thread only.

#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "world/rope/RopeTypes.h"

namespace kestrel::world {

class RopeTarget;
class RopeWall;

/// What a throw search found.
struct RopeThrowTarget {
  /// 1 from the ground, 2 from a roof, 3 from indoors, 4 from a railing.
  int throwKind = 0;
  engine::Vector3 standPoint;
  engine::Vector3 hangPoint;
  engine::Vector3 wallFacing;
  engine::Quaternion wallRotation = engine::Quaternion::identity();
  engine::Vector3 spanStart;
  engine::Vector3 spanEnd;
  float spanOffset = 0;
};

struct WindowEntry {
  TargetPose first;
  TargetPose second;
  engine::Quaternion wallRotation = engine::Quaternion::identity();
  engine::Vector3 spanStart;
  engine::Vector3 spanEnd;
  float spanOffset = 0;
};

/// One question about one target, built by the caller.
struct RopeTargetFinder {
  engine::Vector3 position;
  /// Only its horizontal part is used.
  engine::Vector3 aimDirection;
  RopeWall* wall = nullptr;
  RopeTarget* target = nullptr;

  /// By the target's kind; a window target (and any other kind) answers false.
  bool Find(RopeThrowTarget& out) const;
  bool FindFromGround(RopeThrowTarget& out) const;
  bool FindFromRoof(RopeThrowTarget& out) const;
  bool FindFromIndoor(RopeThrowTarget& out) const;
  bool FindFromRailing(RopeThrowTarget& out) const;
  bool FindWindowEntry(WindowEntry& out) const;
  bool FindRoofExitPoint(engine::Vector3& out) const;

  /// p lies between the ends of a line no shorter than 1e-5 (both ends included).
  static bool IsWithinSpan(engine::Vector3 p, engine::Vector3 a, engine::Vector3 b);
  /// -2 a degenerate line, -1 before its start, 1 past its end, 0 on it.
  static int ClassifyAlongSpan(engine::Vector3 p, engine::Vector3 a, engine::Vector3 b);
  /// The point of the line (not clamped) whose horizontal place is p's projection; it follows the slope.
  static engine::Vector3 PointAtHorizontalProjection(engine::Vector3 p, engine::Vector3 a, engine::Vector3 b);

 private:
  bool AimHit(engine::Vector3 facing, bool towardWall, engine::Vector3& hit) const;
  bool FindFromLedge(RopeThrowTarget& out, bool railing) const;
  void Finish(RopeThrowTarget& out, engine::Vector3 stand, engine::Vector3 hang) const;
};

}  // namespace kestrel::world
