/*
 * Holds a wall's plane geometry and moves a circle within it. The first GetFrame call builds the
 * collision world from the outlines, then a frame that shares it; later calls return that same
 * frame, so its holders also share one mover and its position. A move goes from world to plane
 * coordinates, through the mover and back to the world. The frame fixes its matrices, and the
 * world its edges, when they are built, so origin, yaw and outlines must be set before the first
 * request.
 */
#include "world/rope/RopeWall.h"

#include <cmath>

#include "core/Log.h"
#include "engine/Mathf.h"
#include "world/rope/RopeTarget.h"

namespace kestrel::world {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Bounds what is handed to the mover and the edge world, so that neither receives NaN, infinity or
// huge coordinates.
bool InPlaneRange(float v) { return std::isfinite(v) && std::fabs(v) <= RopeWall::kMaxPlaneCoordinate; }

}  // namespace

Vector3 RopeWallData::GetFacing() const {
  // Turns a yaw measured from +z into an angle measured from +x: yaw 0 gives 90 degrees and so +z,
  // yaw 90 gives 0 and so +x.
  const float r = (90.0f - yaw) * engine::Mathf::Deg2Rad;
  return {std::cos(r), 0, std::sin(r)};
}

Matrix4x4 RopeWallData::GetLocalToWorld() const {
  return Matrix4x4::TRS(origin, Quaternion::Euler(0, yaw, 0), Vector3::one());
}

// --- frame

RopeWallFrame::RopeWallFrame(RopeWall& wall, std::shared_ptr<PlanarWorld> world, Vector3 origin, float yaw)
    : wall_(&wall),
      world_(std::move(world)),
      mover_(std::make_unique<PlanarMover>(world_, Vector2(0, 0))),
      localToWorld_(Matrix4x4::TRS(origin, Quaternion::Euler(0, yaw, 0), Vector3::one())),
      worldToLocal_(localToWorld_.inverse()),
      mirroredLocalToWorld_(Matrix4x4::TRS(origin, Quaternion::Euler(0, yaw - 180, 0), Vector3::one())) {}

int RopeWallFrame::GetWallId() const { return wall_ ? wall_->GetId() : -1; }

Vector3 RopeWallFrame::MoveFromTo(Vector3 position, Vector3 motion) {
  if (!Finite(position) || !Finite(motion)) {
    Log::Error("RopeWallFrame: a move with a position or motion that is not finite is refused");
    return position;
  }
  const Vector2 p = WorldToPlane(position);
  const Vector2 d = WorldToPlaneVector(motion);
  // Both the start and the intended end are checked: a start at x = 999999 with a motion of 2
  // would end at 1000001 and is refused.
  if (!InPlaneRange(p.x) || !InPlaneRange(p.y) || !InPlaneRange(p.x + d.x) || !InPlaneRange(p.y + d.y)) {
    Log::Error("RopeWallFrame: a move far outside the wall's plane range is refused");
    return position;
  }
  // The shared mover may stand wherever an earlier call left it, so it is placed at the start
  // before it moves.
  mover_->SetPosition(p.x, p.y);
  mover_->Move(d.x, d.y);
  const Vector2 end = mover_->GetPosition();
  return PlaneToWorld(end.x, end.y);
}

bool RopeWallFrame::ContainsPoint(Vector3 position) const {
  if (!wall_ || !Finite(position)) return false;
  // The distance from the plane is dropped, so a point well in front of or behind the wall counts
  // if it projects into the outline.
  const Vector2 p = WorldToPlane(position);
  return wall_->ContainsPlanePoint(p.x, p.y);
}

Vector3 RopeWallFrame::MoveInPlane(float dx, float dy) {
  // Continues from the mover's current position, so the result depends on the previous move.
  // Unlike MoveFromTo, it makes no range or finiteness check.
  mover_->Move(dx, dy);
  const Vector2 end = mover_->GetPosition();
  return PlaneToWorld(end.x, end.y);
}

Vector2 RopeWallFrame::WorldToPlane(Vector3 point) const {
  const Vector3 local = worldToLocal_.MultiplyPoint3x4(point);
  return {local.x, local.y};
}

Vector2 RopeWallFrame::WorldToPlaneVector(Vector3 vector) const {
  // A direction must not pick up the wall's origin, hence MultiplyVector instead of the point
  // transform.
  const Vector3 local = worldToLocal_.MultiplyVector(vector);
  return {local.x, local.y};
}

Vector3 RopeWallFrame::PlaneToWorld(float x, float y) const { return localToWorld_.MultiplyPoint3x4({x, y, 0}); }

Vector3 RopeWallFrame::PlaneToWorldMirrored(float x, float y) const {
  return mirroredLocalToWorld_.MultiplyPoint3x4({x, y, 0});
}

void RopeWallFrame::Attach(const engine::Ref<engine::GameObject>& object) {
  attached_ = object ? object->transform() : engine::Ref<engine::Transform>();
}

// --- wall

void RopeWall::Awake() {
  PrepareContainer();
  height_ = transform_->position().y + heightOffset_;
  JoinRegistry(true);
}

void RopeWall::OnDestroy() {
  LeaveRegistry();
  if (world_) world_->Clear();
  // This gives up only the wall's share. A caller still holding the frame keeps it and the world
  // object alive, which is why the frame tests its wall reference before using it.
  frame_.reset();
}

std::shared_ptr<RopeWallFrame> RopeWall::GetFrame() {
  if (!frame_) frame_ = CreateFrame();
  return frame_;
}

std::shared_ptr<RopeWallFrame> RopeWall::CreateFrame() {
  if (!world_) CreateWorld();
  return std::make_shared<RopeWallFrame>(*this, world_, data_.origin, data_.yaw);
}

void RopeWall::CreateWorld() {
  world_ = std::make_shared<PlanarWorld>();
  std::vector<std::vector<Vector2>> outlines;
  int refused = 0;
  for (const WallOutline& outline : data_.outlines) {
    // The reference is good for this pass only, since the next emplace_back may move the vectors.
    std::vector<Vector2>& points = outlines.emplace_back();
    for (const Vector3& p : outline.points) {
      // A refused point is skipped and its outline goes on with the rest: five points with one at
      // x = 2e6 are passed on as four.
      if (InPlaneRange(p.x) && InPlaneRange(p.y)) {
        points.emplace_back(p.x, p.y);
      } else {
        ++refused;
      }
    }
  }
  if (refused > 0) {
    Log::ErrorFormat("RopeWall {0}: {1} outline points out of range or not finite are left out of its edges",
                     GetId(), refused);
  }
  world_->AddOutlineEdges(outlines);
}

bool RopeWall::ContainsPlanePoint(float x, float y) const {
  if (data_.outlines.empty()) return false;
  // Only the first outline decides containment, although edges are built from all of them. It is
  // read unfiltered from the data.
  return PointInPolygon(data_.outlines.front().points, x, y);
}

bool RopeWall::PointInPolygon(const std::vector<Vector3>& points, float x, float y) {
  const size_t n = points.size();
  // Also keeps n - 1 from wrapping around for an empty list.
  if (n < 1) return false;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const float xi = points[i].x, yi = points[i].y, xj = points[j].x, yj = points[j].y;
    // Cross-multiplied form of asking whether the edge crosses the point's height to its right, so
    // nothing is divided. The comparison flips between the branches because yj - yi changes sign,
    // and horizontal edges match neither. For the square (0,0), (4,0), (4,4), (0,4) and point
    // (1,2), only the edge at x = 4 toggles (0 < 12), so the point is inside.
    const float lhs = (y - yi) * (xj - xi);
    const float rhs = (x - xi) * (yj - yi);
    if (yj <= y && y < yi) {
      if (lhs < rhs) inside = !inside;
    } else if (yi <= y && y < yj) {
      if (lhs > rhs) inside = !inside;
    }
  }
  return inside;
}

engine::Plane RopeWall::GetPlane() const {
  const Vector3 f = GetFacing().normalized();
  // The distance is negated so that points on the wall give zero: with origin (0, 0, 3) and yaw 0
  // it is -3, and z = 3 yields 3 - 3.
  return engine::Plane(f, -Vector3::Dot(f, data_.origin));
}

float RopeWall::GetSpanOffset() const { return Vector3::Dot(data_.span.start - data_.origin, GetFacing()); }

void RopeWall::SyncFromTransform() {
  data_.origin = transform()->position();
  data_.yaw = transform()->eulerAngles().y;
}

}  // namespace kestrel::world
