#pragma once
// Meshes as engine objects: vertex channels, index lists per sub-mesh and
// bounds, as the game sets and reads them (nothing is uploaded or drawn).
//
// Meshes made with Create live in a process-wide store until destroyed
// (their handles read null at once; the memory goes on the next Create).
// Meshes read from files (Parse) belong to whoever read them: the resource
// folder or the bundle they came from. Main thread only.
//
// File form (JSON):
//   {"vertices": [[x, y, z], ...], "normals": [[x, y, z], ...],
//    "colors": [[r, g, b, a], ...], "indexFormat": 16 | 32,
//    "subMeshes": [[i, i, i, ...], ...],
//    "bounds": {"center": [x, y, z], "size": [x, y, z]}}
// Everything is optional. Normals and colours hold one entry per vertex;
// every sub-mesh is a triangle list of indices into the vertices. Without
// "bounds" they are recalculated from the vertices.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Vector.h"

namespace kestrel::engine {

enum class IndexFormat { UInt16, UInt32 };

class Mesh final : public Object {
 public:
  static constexpr std::string_view kAssetTypeName = "Mesh";
  /// The largest index a 16-bit index buffer holds.
  static constexpr int kMaxIndex16 = 65535;
  /// Sub-meshes a file may declare.
  static constexpr size_t kMaxFileSubMeshes = 1024;

  /// A new empty mesh (one empty sub-mesh, 16-bit indices).
  static Ref<Mesh> Create(std::string name = "");
  /// A copy of `source`'s data under its name; null for a dead source.
  static Ref<Mesh> Create(Ref<Mesh> source);
  /// Live meshes in the store (those not destroyed).
  static int LiveCount();
  /// A mesh from its file form, owned by the caller; null, with an error
  /// logged naming `name`, for text that is not such a mesh.
  static std::unique_ptr<Mesh> Parse(std::string_view text, std::string name);

  const std::vector<Vector3>& vertices() const { return vertices_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  /// Recalculates the bounds. Refused (logged, false) when it would leave an
  /// index past the new vertices. Normals and colours of another length are dropped.
  bool SetVertices(std::vector<Vector3> vertices);
  const std::vector<Vector3>& normals() const { return normals_; }
  /// Empty, or one per vertex; anything else is refused (logged, false).
  bool SetNormals(std::vector<Vector3> normals);
  const std::vector<Color>& colors() const { return colors_; }
  bool SetColors(std::vector<Color> colors);

  IndexFormat indexFormat() const { return indexFormat_; }
  /// 16-bit is refused (logged, false) while an index is past 65,535.
  bool SetIndexFormat(IndexFormat format);

  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  /// Drops the sub-meshes past the count or adds empty ones (negative: none).
  void SetSubMeshCount(int count);
  /// Every sub-mesh's triangles, in sub-mesh order.
  std::vector<int> triangles() const;
  /// Replaces all index lists by one sub-mesh and recalculates the bounds.
  bool SetTriangles(std::vector<int> triangles);
  /// The index list of one sub-mesh; empty for an index outside them.
  std::vector<int> GetTriangles(int subMesh) const;
  std::vector<int> GetIndices(int subMesh) const { return GetTriangles(subMesh); }
  /// Sets one sub-mesh's triangle list. Refused (logged, false, nothing
  /// changed) for a sub-mesh outside the count, a length that is not a
  /// multiple of three, or an index that is negative, past the vertices or
  /// past what the index format holds.
  bool SetTriangles(std::vector<int> triangles, int subMesh, bool calculateBounds = true);
  bool SetIndices(std::vector<int> indices, int subMesh, bool calculateBounds = true) {
    return SetTriangles(std::move(indices), subMesh, calculateBounds);
  }
  /// Where a sub-mesh's indices start in `triangles()`; -1 outside them.
  int GetIndexStart(int subMesh) const;

  /// As last set or recalculated (a new mesh's are zero).
  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& bounds) { bounds_ = bounds; }
  /// The box around the vertices (zero when there are none).
  void RecalculateBounds();
  /// Area-weighted face normals averaged per vertex; a vertex on no
  /// triangle (or on degenerate ones only) gets zero.
  void RecalculateNormals();
  /// Drops all vertex data and indices (one empty sub-mesh stays) and the bounds.
  void Clear();

  /// Bumped by every change of the data.
  int version = 0;

 private:
  explicit Mesh(std::string name) : Object(std::move(name)) {}
  Mesh(const Mesh&) = default;
  bool IndicesFit(const std::vector<int>& indices, int vertexCount, IndexFormat format, std::string& why) const;

  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Color> colors_;
  std::vector<std::vector<int>> subMeshes_ = std::vector<std::vector<int>>(1);
  IndexFormat indexFormat_ = IndexFormat::UInt16;
  Bounds bounds_;
};

/// One sub-mesh of a mesh for CombineMeshes, with the matrix it is placed by.
struct CombineInstance {
  Ref<Mesh> mesh;
  int subMeshIndex = 0;
  Matrix4x4 transform = Matrix4x4::identity();
};

/// Replaces `target`'s data by the entries': each entry brings all its
/// mesh's vertices (and normals and colours when every entry has them) and
/// the indices of its sub-mesh, as a sub-mesh of its own in order, or all
/// in one with `merge`. With `useMatrices` positions and normals are placed
/// by each entry's matrix. Indices become 32-bit once the vertices pass
/// 65,535. Entries without a mesh or with a sub-mesh it lacks add nothing.
/// The bounds are recalculated.
void CombineMeshes(Mesh& target, const std::vector<CombineInstance>& entries, bool merge, bool useMatrices);

}  // namespace kestrel::engine
