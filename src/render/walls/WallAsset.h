#pragma once
// A destructible wall as authored: blocks (the pieces that break out), the
// faces between neighbouring blocks, 2D points in the wall's plane, the
// meshes it is drawn with and a few dimensions. Enabled in play, the asset
// builds once the flat form its renderer's jobs read (fixed-size entries in
// native arrays, every face in one array addressed by start and count per
// block) and frees it when disabled. The jobs index these arrays unchecked,
// so an asset with an index outside its arrays, or a block or face without
// its lists, is refused with a log and gets no job data. Main thread only.
//
// File form (settings kind, type "WallAsset"):
//   {"Blocks": [{"Faces": [{"PointA": 0, "Neighbour": 1, "PointB": 1,
//                           "Triangles": [..]}], "Triangles": [..],
//                "ExtraTriangles": [..], "CenterX": 0, "CenterY": 0,
//                "Radius": 0.5}],
//    "DepthMode": false, "DepthSpacing": 0.1, "Points": [[x, y], ..],
//    "DecalFlags": 2, "SparePair": [a, b], "Thickness": 0.2, "SurfaceType": 3,
//    "VertexCount": 24, "Decals": {"Size": 0.05, "CrackScale": 0.15}}

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/NativeArray.h"
#include "engine/Resources.h"
#include "engine/ScriptableObject.h"
#include "engine/Vector.h"
#include "render/HeldAsset.h"

namespace kestrel::render {

constexpr uint32_t kWallJobMarker = 0x1343AA5;

struct WallFace {
  int32_t pointA = 0;
  /// The block on the other side; negative for none.
  int32_t neighbour = -1;
  int32_t pointB = 0;
  std::vector<int> triangles;
  bool hasTriangles = false;
};

struct WallBlock {
  std::vector<WallFace> faces;
  std::vector<int> triangles;
  std::optional<std::vector<int>> extraTriangles;
  float centerX = 0, centerY = 0, radius = 0;
  bool hasFaces = false;
  bool hasTriangles = false;
};

struct WallBlockEntry {
  float centerX = 0, centerY = 0, z = 0, radius = 0;
  int32_t faceStart = 0, faceCount = 0, reserved = 0, triangleCount = 0;
  int64_t reserved2 = 0;
};

struct WallFaceEntry {
  int32_t reserved = 0, triangleCount = 0, neighbour = -1, pointA = 0, pointB = 0;
};

/// The flat form the wall's jobs read; copies share the arrays.
struct WallAssetJob {
  uint32_t marker = 0;
  bool depthMode = false;
  float depthStep = 0;
  float depthOffset = 0;
  engine::NativeArray<WallBlockEntry> blocks;
  int32_t blockCount = 0;
  engine::NativeArray<WallFaceEntry> faces;
  int32_t faceCount = 0;
  int32_t faceTriangleTotal = 0;
  int32_t blockTriangleTotal = 0;
  int32_t extraTriangleTotal = 0;
  engine::NativeArray<engine::Vector2> points;
  engine::Vector2 sparePair;
  float thickness = 0;

  bool IsCreated() const { return marker == kWallJobMarker; }
  void Dispose();
};

/// What a wall hands its renderer for decals.
struct WallDecalSettings {
  float size = 0.05f;
  float crackScale = 0.15f;
  engine::Ref<engine::Material> holeMaterial;
  engine::Ref<engine::Material> backHoleMaterial;
  engine::Ref<engine::GameObject> crackPrefab;
  engine::Ref<engine::GameObject> backCrackPrefab;
};

/// The decal settings a wall's scene data names by path: a settings file of their own.
class WallDecalAsset final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "WallDecalSettings";
  /// Registers the type and its fields for settings files (idempotent).
  static void Register();

  WallDecalSettings settings;
};

class WallAsset final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "WallAsset";
  /// Registers the type and its fields for settings files (idempotent).
  static void Register();

  std::vector<WallBlock> blocks;
  /// Held through the unloads between battles: the asset outlives them, so must its blocks.
  HeldAsset<engine::GameObject> fracturePrefab;
  bool depthMode = false;
  float depthSpacing = 0;
  std::vector<engine::Vector2> points;
  /// Value 2: decals on both faces.
  int32_t decalFlags = 0;
  engine::Vector2 sparePair;
  float thickness = 0;
  int32_t surfaceType = 0;
  /// The mesh whose copies the wall's renderer borrows to hide broken blocks; held, as the prefab is.
  HeldAsset<engine::Mesh> copySource;
  /// The mesh the renderer shows while no block is broken; held, as the prefab is.
  HeldAsset<engine::Mesh> baseMesh;
  engine::Bounds bounds;
  std::vector<engine::Vector2> outlinePoints;
  /// The wall mesh's vertices the triangle lists index (the copy source's when it has one); -1 unchecked.
  int32_t vertexCount = -1;
  WallDecalSettings decals;

  const WallAssetJob& GetJobData() const { return job_; }
  /// Builds the flat form; false (logged, none built) for an asset that fails its checks.
  bool BuildJobData();
  /// The first problem of the asset, or empty when the jobs may read it.
  std::string Check() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  WallAssetJob job_;
};

}  // namespace kestrel::render
