/*
 * Reads wall assets and their decal settings from settings files, validates the walls and flattens
 * them into native arrays for jobs. Register ties each field name to its reader; the custom
 * readers return false for a value of the wrong shape. Check tests the lists and indices of the
 * loaded blocks, and BuildJobData flattens only an asset that passes. OnEnable builds the flat
 * form in play and OnDisable frees it, with the job record's marker telling both whether the
 * arrays exist.
 */
#include "render/walls/WallAsset.h"

#include <string>

#include "core/Log.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/SerializedFields.h"

namespace kestrel::render {

using engine::FieldValue;
using engine::Vector2;

namespace {

bool ReadPoints(const FieldValue& v, std::vector<Vector2>& out) {
  if (!v.IsArray()) return false;
  // Read into a local list, so a bad entry leaves the previous points untouched.
  std::vector<Vector2> points(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v.At(i).Get(points[i])) return false;
  }
  out = std::move(points);
  return true;
}

/// An optional member: absent leaves `out`; present must have the shape.
template <class T>
bool Optional(const FieldValue& object, const char* name, T& out, bool* present = nullptr) {
  const FieldValue v = object.Member(name);
  if (v.IsNull()) return true;
  if (present) *present = true;
  return v.Get(out);
}

bool ReadFace(const FieldValue& v, WallFace& face) {
  if (!v.IsObject()) return false;
  // A list that is present but empty still sets hasTriangles, so Check reports missing triangles
  // only when the member was left out.
  return Optional(v, "PointA", face.pointA) && Optional(v, "Neighbour", face.neighbour) &&
         Optional(v, "PointB", face.pointB) && Optional(v, "Triangles", face.triangles, &face.hasTriangles);
}

bool ReadBlock(const FieldValue& v, WallBlock& block) {
  if (!v.IsObject()) return false;
  const FieldValue faces = v.Member("Faces");
  if (!faces.IsNull()) {
    if (!faces.IsArray()) return false;
    // Set for an empty array too, which lets Check tell a block without faces from one whose list
    // was left out.
    block.hasFaces = true;
    block.faces.resize(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
      // A failure can leave the block half filled; the Blocks reader then drops its whole local
      // list.
      if (!ReadFace(faces.At(i), block.faces[i])) return false;
    }
  }
  const FieldValue extra = v.Member("ExtraTriangles");
  if (!extra.IsNull()) {
    std::vector<int> list;
    if (!extra.Get(list)) return false;
    // The optional stays unset when the member is absent, and BuildJobData then adds nothing to
    // the extra total.
    block.extraTriangles = std::move(list);
  }
  return Optional(v, "Triangles", block.triangles, &block.hasTriangles) && Optional(v, "CenterX", block.centerX) &&
         Optional(v, "CenterY", block.centerY) && Optional(v, "Radius", block.radius);
}

std::string Where(size_t block, std::optional<size_t> face = std::nullopt) {
  return "block " + std::to_string(block) + (face ? " face " + std::to_string(*face) : std::string());
}

}  // namespace

void WallAssetJob::Dispose() {
  if (blocks.IsCreated()) blocks.Dispose();
  if (faces.IsCreated()) faces.Dispose();
  if (points.IsCreated()) points.Dispose();
  // Clearing the marker makes IsCreated false for this record only. A copy made earlier keeps its
  // own marker while sharing the freed arrays, so it must not be used after this.
  marker = 0;
}

namespace {
/// A reference field by resource path; null clears it, a path that loads nothing is an error of the file.
template <class T>
bool ReadReference(const FieldValue& v, engine::Ref<T>& into) {
  if (v.IsNull()) {
    into = nullptr;
    return true;
  }
  std::string path;
  if (!v.Get(path)) return false;
  into = engine::Resources::Load<T>(path);
  return static_cast<bool>(into);
}

bool ReadMesh(const FieldValue& v, HeldAsset<engine::Mesh>& into) {
  engine::Ref<engine::Mesh> mesh;
  const bool read = ReadReference(v, mesh);
  // The local reference is null after a failed read, so the held mesh is cleared then as well.
  into = mesh;
  return read;
}
}  // namespace

void WallDecalAsset::Register() {
  engine::ScriptableObjectRegistry::Register<WallDecalAsset>(kTypeName);
  engine::SerializedFields::Of<WallDecalAsset>(kTypeName)
      .Custom("Size", [](WallDecalAsset& a, const FieldValue& v) { return v.Get(a.settings.size); })
      .Custom("CrackScale", [](WallDecalAsset& a, const FieldValue& v) { return v.Get(a.settings.crackScale); })
      .Custom("HoleMaterial",
              [](WallDecalAsset& a, const FieldValue& v) { return ReadReference(v, a.settings.holeMaterial); })
      .Custom("BackHoleMaterial",
              [](WallDecalAsset& a, const FieldValue& v) { return ReadReference(v, a.settings.backHoleMaterial); })
      .Custom("CrackPrefab",
              [](WallDecalAsset& a, const FieldValue& v) { return ReadReference(v, a.settings.crackPrefab); })
      .Custom("BackCrackPrefab",
              [](WallDecalAsset& a, const FieldValue& v) { return ReadReference(v, a.settings.backCrackPrefab); });
}

void WallAsset::Register() {
  WallDecalAsset::Register();
  engine::ScriptableObjectRegistry::Register<WallAsset>(kTypeName);
  engine::SerializedFields::Of<WallAsset>(kTypeName)
      .Custom("Blocks",
              [](WallAsset& a, const FieldValue& v) {
                if (!v.IsArray()) return false;
                // The asset's blocks are replaced only once every entry was read; an error in the
                // last one leaves them as they were.
                std::vector<WallBlock> blocks(v.size());
                for (size_t i = 0; i < v.size(); ++i) {
                  if (!ReadBlock(v.At(i), blocks[i])) return false;
                }
                a.blocks = std::move(blocks);
                return true;
              })
      .Field("DepthMode", &WallAsset::depthMode)
      .Field("DepthSpacing", &WallAsset::depthSpacing)
      .Custom("Points", [](WallAsset& a, const FieldValue& v) { return ReadPoints(v, a.points); })
      .Field("DecalFlags", &WallAsset::decalFlags)
      .Field("SparePair", &WallAsset::sparePair)
      .Field("Thickness", &WallAsset::thickness)
      .Field("SurfaceType", &WallAsset::surfaceType)
      .Custom("OutlinePoints", [](WallAsset& a, const FieldValue& v) { return ReadPoints(v, a.outlinePoints); })
      .Field("VertexCount", &WallAsset::vertexCount)
      .Custom("FracturePrefab",
              [](WallAsset& a, const FieldValue& v) {
                // The prefab of the wall's blocks, each with its collider; a path that loads nothing is an error of
                // the file.
                if (v.IsNull()) {
                  a.fracturePrefab = nullptr;
                  return true;
                }
                std::string path;
                if (!v.Get(path)) return false;
                a.fracturePrefab = engine::Resources::Load<engine::GameObject>(path);
                return static_cast<bool>(a.fracturePrefab);
              })
      .Custom("Decals", [](WallAsset& a, const FieldValue& v) {
        // An absent number keeps its current value. Materials and prefabs are not read here; they
        // are fields of WallDecalAsset.
        return v.IsObject() && Optional(v, "Size", a.decals.size) && Optional(v, "CrackScale", a.decals.crackScale);
      })
      .Custom("CopySource", [](WallAsset& a, const FieldValue& v) { return ReadMesh(v, a.copySource); })
      .Custom("BaseMesh", [](WallAsset& a, const FieldValue& v) { return ReadMesh(v, a.baseMesh); })
      .Custom("Bounds", [](WallAsset& a, const FieldValue& v) {
        engine::Vector3 center, size;
        // Center and Size are both required, unlike members read through Optional, and the bounds
        // change only when both were read.
        if (!v.IsObject() || !v.Member("Center").Get(center) || !v.Member("Size").Get(size)) return false;
        a.bounds = engine::Bounds(center, size);
        return true;
      });
}

std::string WallAsset::Check() const {
  // The copy source's own vertex count wins over the authored one. With 24 vertices the indices 0
  // to 23 pass; with -1 only negative indices are refused.
  const int vertices = copySource ? copySource->vertexCount() : vertexCount;
  const auto badTriangle = [&](const std::vector<int>& list) {
    for (int i : list) {
      if (i < 0 || (vertices >= 0 && i >= vertices)) return true;
    }
    return false;
  };
  // Signed 64-bit counts keep the comparisons below signed; against an unsigned size a neighbour
  // of -1 would turn into a huge number.
  const auto points = static_cast<int64_t>(this->points.size());
  const auto count = static_cast<int64_t>(blocks.size());
  for (size_t b = 0; b < blocks.size(); ++b) {
    const WallBlock& block = blocks[b];
    if (!block.hasFaces || !block.hasTriangles) return Where(b) + " has no faces or no triangles";
    if (badTriangle(block.triangles) || (block.extraTriangles && badTriangle(*block.extraTriangles)))
      return Where(b) + " has a triangle index outside the mesh";
    for (size_t f = 0; f < block.faces.size(); ++f) {
      const WallFace& face = block.faces[f];
      if (!face.hasTriangles) return Where(b, f) + " has no triangles";
      if (face.pointA < 0 || face.pointA >= points || face.pointB < 0 || face.pointB >= points)
        return Where(b, f) + " names a point outside the " + std::to_string(points) + " points";
      // Only the upper end is tested, because a negative neighbour means there is none.
      if (face.neighbour >= count) return Where(b, f) + " names a neighbour outside the blocks";
      if (badTriangle(face.triangles)) return Where(b, f) + " has a triangle index outside the mesh";
    }
  }
  return {};
}

bool WallAsset::BuildJobData() {
  // Checked before the old arrays are freed, so a refused rebuild leaves an earlier flat form in
  // place.
  if (const std::string problem = Check(); !problem.empty()) {
    Log::Error("WallAsset " + name() + ": " + problem + "; no job data is built");
    return false;
  }
  if (job_.IsCreated()) job_.Dispose();
  WallAssetJob j;
  j.blocks = engine::NativeArray<WallBlockEntry>(static_cast<int>(blocks.size()), engine::Allocator::Persistent);
  j.points = engine::NativeArray<Vector2>(static_cast<int>(points.size()), engine::Allocator::Persistent);
  for (size_t i = 0; i < points.size(); ++i) j.points[static_cast<int>(i)] = points[i];
  // Faces are gathered first because their native array needs its total size up front. The
  // pointers stay valid as long as the blocks are not changed in between.
  std::vector<const WallFace*> gathered;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const WallBlock& b = blocks[i];
    WallBlockEntry& e = j.blocks[static_cast<int>(i)];
    // The gathered size is read before this block's faces are added, so it is the block's first
    // index in the shared face array. Blocks with 2, 0 and 3 faces start at 0, 2 and 2, and the
    // last one owns entries 2 to 4.
    e = {b.centerX, b.centerY, 0, b.radius, static_cast<int32_t>(gathered.size()),
         static_cast<int32_t>(b.faces.size()), 0, static_cast<int32_t>(b.triangles.size()), 0};
    for (const WallFace& f : b.faces) gathered.push_back(&f);
    j.blockTriangleTotal += static_cast<int32_t>(b.triangles.size());
    j.faceCount += static_cast<int32_t>(b.faces.size());
    if (b.extraTriangles) j.extraTriangleTotal += static_cast<int32_t>(b.extraTriangles->size());
  }
  j.faces = engine::NativeArray<WallFaceEntry>(static_cast<int>(gathered.size()), engine::Allocator::Persistent);
  for (size_t k = 0; k < gathered.size(); ++k) {
    const WallFace& f = *gathered[k];
    // Entries must keep the gathering order, which the blocks' start values count on. Only the
    // length of a triangle list is stored, not its indices.
    j.faces[static_cast<int>(k)] = {0, static_cast<int32_t>(f.triangles.size()), f.neighbour, f.pointA, f.pointB};
    j.faceTriangleTotal += static_cast<int32_t>(f.triangles.size());
  }
  j.marker = kWallJobMarker;
  j.depthMode = depthMode;
  // A spacing of 0.1 gives a step of 0.05, and a thickness of 0.2 an offset of 0.1.
  j.depthStep = depthSpacing * 0.5f;
  j.depthOffset = thickness * 0.5f;
  j.blockCount = static_cast<int32_t>(blocks.size());
  j.sparePair = sparePair;
  j.thickness = thickness;
  // The copy shares the arrays, so the local record must not be disposed; job_ frees them later.
  job_ = j;
  return true;
}

void WallAsset::OnEnable() {
  // An existing form is kept. After a refused first build the marker is still unset, so the next
  // enable tries again.
  if (!job_.IsCreated() && engine::Application::isPlaying()) BuildJobData();
}

void WallAsset::OnDisable() {
  // Jobs that read the arrays must have finished before this, since the memory is freed here.
  if (job_.IsCreated()) job_.Dispose();
}

}  // namespace kestrel::render
