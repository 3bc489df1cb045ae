#pragma once
// A vertical wall face on which characters climb and rappel: a frame (origin
// and yaw) that defines the plane, three reference lines for the rope target
// searches, and closed outlines in the plane. On first use it builds a Box2D
// world of static edges along the outlines and a frame that moves a circle
// through it, so a hanging character slides along the outline instead of
// leaving it. The plane: x to the right of the facing, y up, z the facing
// (sin yaw, 0, cos yaw). Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "world/queries/IRopeSurface.h"
#include "world/rope/PlanarMover.h"
#include "world/rope/RopeArea.h"
#include "world/rope/RopeTypes.h"

namespace kestrel::world {

class RopeTarget;
class RopeWall;

/// The wall's authored data.
struct RopeWallData {
  engine::Vector3 origin;
  float yaw = 0;  ///< degrees about world up
  WallLine span;
  WallLine eave;
  WallLine rail;
  std::vector<WallOutline> outlines;
  std::optional<engine::Matrix4x4> cachedLocalToWorld;

  /// (sin yaw, 0, cos yaw).
  engine::Vector3 GetFacing() const;
  engine::Matrix4x4 GetLocalToWorld() const;
  void CacheLocalToWorld() { cachedLocalToWorld = GetLocalToWorld(); }
  bool HasOutlines() const { return !outlines.empty(); }
  engine::Vector3 GetSpanStart() const { return span.start; }
  engine::Vector3 GetSpanEnd() const { return span.end; }
  engine::Vector3 GetEaveStart() const { return eave.start; }
  engine::Vector3 GetEaveEnd() const { return eave.end; }
  engine::Vector3 GetRailStart() const { return rail.start; }
  engine::Vector3 GetRailEnd() const { return rail.end; }
};

/// Converts between the world and the wall's plane and moves the wall's circle through its edges.
class RopeWallFrame final : public IRopeSurface {
 public:
  RopeWallFrame(RopeWall& wall, std::shared_ptr<PlanarWorld> world, engine::Vector3 origin, float yaw);

  int GetWallId() const override;
  /// The position's and motion's parts along the facing are dropped; the result lies on the plane.
  /// Non-finite or far-out input is logged and gives the position unchanged.
  engine::Vector3 MoveFromTo(engine::Vector3 position, engine::Vector3 motion) override;
  bool ContainsPoint(engine::Vector3 position) const override;
  engine::Vector3 MoveInPlane(float dx, float dy);

  engine::Vector2 WorldToPlane(engine::Vector3 point) const;
  engine::Vector2 WorldToPlaneVector(engine::Vector3 vector) const;
  engine::Vector3 PlaneToWorld(float x, float y) const;
  /// The same plane seen from behind (plane x reversed).
  engine::Vector3 PlaneToWorldMirrored(float x, float y) const;
  void Attach(const engine::Ref<engine::GameObject>& object);
  PlanarMover& GetMover() { return *mover_; }

 private:
  engine::Ref<RopeWall> wall_;
  std::shared_ptr<PlanarWorld> world_;
  std::unique_ptr<PlanarMover> mover_;
  engine::Ref<engine::Transform> attached_;
  engine::Matrix4x4 localToWorld_;
  engine::Matrix4x4 worldToLocal_;
  engine::Matrix4x4 mirroredLocalToWorld_;
};

class RopeWall : public RopeArea {
 public:
  /// Rope targets are renamed to this prefix followed by their id.
  static constexpr const char* kTargetPrefix = "RopeTarget_";
  /// Outline coordinates beyond this are refused when the edges are built.
  static constexpr float kMaxPlaneCoordinate = 1e6f;

  RopeWallData& GetData() { return data_; }
  const RopeWallData& GetData() const { return data_; }
  /// The frame, made with the world and its edges on first request.
  std::shared_ptr<RopeWallFrame> GetFrame();
  PlanarWorld* GetWorld() const { return world_.get(); }

  bool ContainsPlanePoint(float x, float y) const;
  /// Even–odd crossing rule; a vertex on the line counts for the edge going up from it.
  static bool PointInPolygon(const std::vector<engine::Vector3>& points, float x, float y);

  engine::Vector3 GetOrigin() const { return data_.origin; }
  float GetYaw() const { return data_.yaw; }
  engine::Vector3 GetFacing() const { return data_.GetFacing(); }
  engine::Plane GetPlane() const;
  engine::Matrix4x4 GetLocalToWorld() const { return data_.GetLocalToWorld(); }
  const WallLine& GetSpan() const { return data_.span; }
  const WallLine& GetEave() const { return data_.eave; }
  const WallLine& GetRail() const { return data_.rail; }
  engine::Vector3 GetSpanStart() const { return data_.GetSpanStart(); }
  engine::Vector3 GetSpanEnd() const { return data_.GetSpanEnd(); }
  engine::Vector3 GetRailStart() const { return data_.GetRailStart(); }
  engine::Vector3 GetRailEnd() const { return data_.GetRailEnd(); }
  /// Signed distance of the span's start from the plane along the facing.
  float GetSpanOffset() const;
  void CacheLocalToWorld() { data_.CacheLocalToWorld(); }
  /// Editing aid: the origin and yaw from the component's transform.
  void SyncFromTransform();

  void RegisterChild(RopeAreaMarker& marker) override;
  void RegisterTarget(RopeTarget& target);
  void UnregisterTarget(RopeTarget& target);
  int NextTargetId() { return nextTargetId_++; }
  const std::vector<engine::Ref<RopeTarget>>& GetTargets() const { return targets_; }
  void SetHeightOffset(float offset) { heightOffset_ = offset; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class RopeTarget;
  std::shared_ptr<RopeWallFrame> CreateFrame();
  void CreateWorld();

  std::vector<engine::Ref<RopeTarget>> targets_;
  float heightOffset_ = 0;
  int nextTargetId_ = 0;
  RopeWallData data_;
  std::shared_ptr<RopeWallFrame> frame_;
  std::shared_ptr<PlanarWorld> world_;
};

}  // namespace kestrel::world
