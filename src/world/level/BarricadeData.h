#pragma once
// One kind of barricade board: its two prefabs, margins and offsets, and the
// geometry derived from them once, on the first request, and kept for the
// asset's life. Every position is in the slot's local space: x along the
// opening, y up, z forward, the opening's plane at z = 0, "front" positive z.
// The back values are the front ones mirrored through the slot's origin
// (x and z negated). Main thread only.

#include <memory>

#include "engine/Geometry.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ScriptableObject.h"
#include "engine/Vector.h"

namespace kestrel::world {

class BarricadeData;

struct BarricadeGeometry {
  const BarricadeData* data = nullptr;
  engine::Vector3 BoardSize;
  engine::Vector3 FrontAnchor;
  engine::Vector3 BackAnchor;
  engine::Vector3 FrontPivot;
  engine::Vector3 BackPivot;
  engine::Vector3 FrontCenter;
  engine::Vector3 MeshSize;

  static engine::Vector3 Mirror(engine::Vector3 v) { return {-v.x, v.y, -v.z}; }
  engine::Vector3 GetFrontCenter() const { return FrontCenter; }
  engine::Vector3 GetBackCenter() const { return Mirror(FrontCenter); }
  engine::Vector3 GetFrontCenterAtAnchor() const;
  engine::Vector3 GetBackCenterAtAnchor() const;
  engine::Vector3 GetBoardSize() const { return BoardSize; }
  engine::Vector3 GetMeshSize() const { return MeshSize; }
  /// The interaction trigger: the mesh's width plus both side margins, 1 high, both depths.
  engine::Vector3 GetTriggerSize() const;
  static engine::Vector3 GetTriggerCenter() { return {0, 0.5f, 0}; }
  /// The child trigger's box for the margins m.
  engine::Bounds GetTriggerBounds(engine::Vector3 margins) const;
};

class BarricadeData final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "BarricadeData";

  float SideMargin = 0.5f;
  float DepthMargin = 1.0f;
  float FaceOffset = 0.1f;
  float CenterLift = 0;
  float ExtraHeight = 0;
  float Thickness = 0.045f;
  /// Its mesh filter's mesh gives the board's bounds, its local position the board anchor.
  engine::Ref<engine::GameObject> BoardPrefab;
  /// Placed with the board; its local position gives the pivot anchor.
  engine::Ref<engine::GameObject> PivotPrefab;
  /// 0 to 3; bits 0 and 1 pick per-kind behaviour.
  int Kind = 0;
  /// Keep the two prefabs through the unloads between battles: the data asset outlives them, and the
  /// next battle's slots instantiate its board and pivot.
  engine::AssetHold BoardPrefabHold;
  engine::AssetHold PivotPrefabHold;

  /// Built on the first call; null (logged, nothing kept, tried again next
  /// time) while a prefab, the board's mesh filter or its mesh is missing.
  const BarricadeGeometry* GetGeometry() const;

  // The geometry's values; zero (logged) without a geometry.
  engine::Vector3 GetBoardSize() const;
  engine::Vector3 GetFrontAnchor() const;
  engine::Vector3 GetBackAnchor() const;
  engine::Vector3 GetFrontPivot() const;
  engine::Vector3 GetBackPivot() const;
  engine::Vector3 GetFrontCenter() const;
  engine::Vector3 GetBackCenter() const;
  engine::Vector3 GetFrontCenterAtAnchor() const;
  engine::Vector3 GetBackCenterAtAnchor() const;
  engine::Vector3 GetMeshSize() const;
  engine::Vector3 GetTriggerSize() const;
  engine::Vector3 GetTriggerCenter() const;
  engine::Bounds GetTriggerBounds(engine::Vector3 margins) const;

 private:
  mutable std::unique_ptr<BarricadeGeometry> geometry_;
};

}  // namespace kestrel::world
